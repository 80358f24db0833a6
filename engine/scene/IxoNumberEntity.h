// IxoNumberEntity and IxoClockEntity: text entities that print a value owned elsewhere.
#pragma once

#include "engine/scene/IxoStringEntity.h"

#include <cstdint>

// Prints the bound int with "%i" at every update (hidden or not), then relayouts. The value
// must outlive the entity; without one the text stays as it is.
class IxoNumberEntity : public IxoStringEntity {
public:
    static constexpr int32_t kTextCapacity = 32;

    IxoNumberEntity(const int32_t* value, float letterSpacing, IxoTextureState* font);

    void update(float dt) override;

    const int32_t* mValue;
};

// What a clock is built from, in this order.
struct IxoClockDesc {
    const float*     value; // seconds, owned elsewhere
    IxoTextureState* font;
    float            letterSpacing;
    float            warningLimit; // seconds; at or below it the clock blinks red once a second
    bool             showFraction;
};

// Prints the bound seconds as "m:ss", or "m:ss.fff" with the fraction, at every update, and
// recolours its font state: on odd whole seconds at or below the warning limit a red that
// fades to white toward the limit, else white (alpha untouched). Negative times keep the
// digit rule (-65 s prints "-1:0-5"). A limit not above 0 never warns; times beyond what the
// digits can hold print as the largest one; a time that is not a number prints as 0.
class IxoClockEntity : public IxoStringEntity {
public:
    static constexpr int32_t kTextCapacity = 32;
    // The largest magnitude whose thousandths still fit a 32-bit int.
    static constexpr float kMaxSeconds = 2147483.0f;

    explicit IxoClockEntity(const IxoClockDesc& desc);

    void update(float dt) override;

    // The text and tint for v seconds, as update makes them.
    static void  format(float v, bool showFraction, char* out, int32_t size);
    static float warningTint(float v, float limit);

    const float* mValue;
    float        mWarningLimit;
    bool         mShowFraction;
};
