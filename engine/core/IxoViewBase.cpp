// IxoViewBase: what a screen needs of one of its views.
#include "engine/core/IxoViewBase.h"

void IxoViewBase::update(float /*dt*/) {}

void IxoViewBase::draw() {}
