// IxoNumberEntity and IxoClockEntity: text entities that print a value owned elsewhere.
#include "engine/scene/IxoNumberEntity.h"

#include "engine/core/IxoShared.h"
#include "engine/core/IxoString.h"
#include "engine/render/IxoRenderState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Shows numbers owned elsewhere as text. Each update reads the value through its pointer, formats
// it into a stack buffer, copies that into the entity's text object and calls relayout so that the
// size follows. The text object is created with room for a full line and gives up its initial
// reference, leaving the entity's own to keep it alive.
IxoString* newValueText()
{
    IxoString* text = new IxoString(nullptr, IxoNumberEntity::kTextCapacity);
    text->dropInitialRef();
    return text;
}

} // namespace

IxoNumberEntity::IxoNumberEntity(const int32_t* value, float letterSpacing, IxoTextureState* font)
    : IxoStringEntity(newValueText(), letterSpacing, font, false), mValue(value)
{
}

void IxoNumberEntity::update(float /*dt*/)
{
    if (mValue == nullptr)
        return;
    // The longest 32-bit value, -2147483648, takes 11 characters and the terminator, so the buffer
    // has room.
    char line[kTextCapacity];
    std::snprintf(line, sizeof line, "%i", int(*mValue));
    text()->setText(line);
    relayout();
}

IxoClockEntity::IxoClockEntity(const IxoClockDesc& desc)
    : IxoStringEntity(newValueText(), desc.letterSpacing, desc.font, false), mValue(desc.value),
      mWarningLimit(desc.warningLimit), mShowFraction(desc.showFraction)
{
}

float IxoClockEntity::warningTint(float v, float limit)
{
    // The negated comparisons also send a limit or time that is not a number to white.
    if (!(limit > 0.0f) || !(v <= limit))
        return 1.0f;
    const float clamped = std::clamp(v, -kMaxSeconds, kMaxSeconds);
    // Clamped first, because casting a float outside the int range is undefined. With a limit of
    // 10, 7.5 s is odd and gives 0.75, while 6.5 s is even and gives white; -3 s is odd and clamps
    // to 0, full red.
    if (static_cast<int32_t>(clamped) % 2 == 0)
        return 1.0f;
    return std::clamp(v / limit, 0.0f, 1.0f);
}

void IxoClockEntity::format(float v, bool showFraction, char* out, int32_t size)
{
    // Must come before the clamp, which passes a NaN through to the int cast.
    if (std::isnan(v))
        v = 0.0f;
    v                     = std::clamp(v, -kMaxSeconds, kMaxSeconds);
    const int32_t s       = static_cast<int32_t>(v);
    const int32_t minutes = s / 60;
    const int32_t tens    = (s % 60) / 10;
    const int32_t ones    = s % 10;
    if (!showFraction) {
        std::snprintf(out, size_t(size), "%i:%i%i", minutes, tens, ones);
        return;
    }
    // Digits are cut off, not rounded: 1.25 s gives 12, 125 and 1250, whose last digits print as
    // "0:01.250".
    const int32_t tenths      = static_cast<int32_t>(v * 10.0f) % 10;
    const int32_t hundredths  = static_cast<int32_t>(v * 100.0f) % 10;
    const int32_t thousandths = static_cast<int32_t>(v * 1000.0f) % 10;
    std::snprintf(out, size_t(size), "%i:%i%i.%i%i%i", minutes, tens, ones, tenths, hundredths, thousandths);
}

void IxoClockEntity::update(float /*dt*/)
{
    if (mValue == nullptr)
        return;
    const float v = *mValue;
    // The colour is written into the font state itself, so other text drawn with the same state
    // takes it on too.
    if (IxoTextureState* state = font()) {
        const float tint = warningTint(v, mWarningLimit);
        state->mR        = 1.0f;
        state->mG        = tint;
        state->mB        = tint;
    }
    char line[kTextCapacity];
    format(v, mShowFraction, line, kTextCapacity);
    text()->setText(line);
    relayout();
}
