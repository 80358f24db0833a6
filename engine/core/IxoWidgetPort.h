// IxoWidgetPort: what a screen asks of its widgets, supplied by the widget layer.
#pragma once

#include "engine/core/IxoObject.h"

#include <cstdint>

// The widget classes stand above the screen base, so a screen holds its widgets as objects and
// reaches them through this port, which the widget layer installs (IxoHandler::setWidgetPort).
// Without a port no point hits a widget and no widget is told anything.
class IxoWidgetPort {
public:
    virtual ~IxoWidgetPort() = default;

    // Visible together with every ancestor, and the point inside its box.
    virtual bool hits(IxoObject* widget, float x, float y) = 0;
    virtual void press(IxoObject* widget, float x, float y) = 0;
    virtual void release(IxoObject* widget, float x, float y) = 0;
    virtual void enter(IxoObject* widget, float x, float y) = 0;
    virtual void leave(IxoObject* widget, float x, float y) = 0;
    virtual void reset(IxoObject* widget) = 0;
    virtual void keyDown(IxoObject* widget, int32_t key) = 0;
    virtual void keyUp(IxoObject* widget, int32_t key) = 0;
    virtual bool isFocusable(IxoObject* widget) = 0;
    virtual void setFocused(IxoObject* widget, bool focused) = 0;
};
