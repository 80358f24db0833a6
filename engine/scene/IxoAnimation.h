// IxoAnimation: the base of everything that drives one float over time.
#pragma once

#include "engine/core/IxoObject.h"

// An animation writes its value into a float owned elsewhere (a transform component, a state's
// alpha, a frame index). It belongs to the entity whose list holds it, and goes with it.
class IxoAnimation : public IxoObject {
public:
    explicit IxoAnimation(float* target);
    ~IxoAnimation() override;

    // The new value for a step of dt seconds from the current one.
    virtual float step(float dt, float current) = 0;
    virtual void  onStart();
    virtual void  onStop();

    // When enabled, target = step (dt, target).
    void apply(float dt);
    // Enables, resets and writes the start value at once.
    void start();
    // Resets, writes the end value, then disables.
    void stop();
    // start, then loops (tweens loop; other animations ignore it).
    void startLooping();

    float* target() const { return mTarget; }
    bool   enabled() const { return mEnabled; }

    float* mTarget  = nullptr;
    bool   mEnabled = true;

protected:
    virtual void setLooping(bool looping);

private:
    void writeStep(float dt);
};
