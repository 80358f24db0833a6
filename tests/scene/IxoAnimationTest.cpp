// Tweens and movers, frame by frame.
#include "engine/scene/IxoInertialMover.h"
#include "engine/scene/IxoTween.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the ids in the order they arrive, so a test can check both how often a tween called its
// listener and with which id.
struct CountingListener : IxoObject {
    bool command(int32_t id) override
    {
        ids.push_back(id);
        return true;
    }
    std::vector<int32_t> ids;
};

} // namespace

TEST(IxoTween, ReachesToOnTheFrameTheTimeRunsOutAndClearsRunningOnTheNext)
{
    // Declared before the tween, so it is destroyed after it: the tween holds a reference to this
    // stack object for as long as it lives.
    CountingListener listener;
    float            value = -1;
    IxoTween         tween(&value, 2.0f, 10.0f, 20.0f, &listener, 77);
    EXPECT_EQ(listener.mRefCount, 2); // held by reference
    tween.start();
    EXPECT_EQ(value, 10.0f);
    EXPECT_TRUE(tween.isRunning());

    // 10 units over 2 s make 2.5 per half-second frame. The fourth frame lands on 20 and calls the
    // listener while the tween still counts as running.
    const float expected[] = {12.5f, 15.0f, 17.5f, 20.0f};
    for (int frame = 0; frame < 4; ++frame) {
        tween.apply(0.5f);
        EXPECT_FLOAT_EQ(value, expected[frame]) << frame;
        EXPECT_TRUE(tween.isRunning()) << frame;
        EXPECT_EQ(listener.ids.size(), frame == 3 ? 1u : 0u) << frame;
    }
    EXPECT_EQ(listener.ids, std::vector<int32_t>{77});
    // The time ran out on the frame before, so this application only clears the running state. The
    // listener is not called a second time.
    tween.apply(0.5f);
    EXPECT_EQ(value, 20.0f);
    EXPECT_FALSE(tween.isRunning());
    // A finished tween pins its target while enabled.
    value = 3;
    tween.apply(0.5f);
    EXPECT_EQ(value, 20.0f);
    EXPECT_EQ(listener.ids.size(), 1u);
}

TEST(IxoTween, LoopsCarryTheOvershootAndLongFramesWrapIntoOneDuration)
{
    struct Case {
        float              dt;
        std::vector<float> remaining; // after each application
        std::vector<int>   calls;     // listener calls so far
    };
    // The remaining time is brought back into one duration by adding whole durations. At 0.3 s a
    // frame, 0.1 - 0.3 = -0.2 becomes 0.8. At 2.5 s, 0.5 - 2.5 = -2 becomes 1.0 and not 0, so the
    // range excludes 0 and includes the full duration.
    const Case cases[] = {
        {0.3f, {0.7f, 0.4f, 0.1f, 0.8f, 0.5f}, {0, 0, 0, 1, 1}},
        // A stall longer than twice the duration keeps the loop going, one call per frame.
        {2.5f, {0.5f, 1.0f, 0.5f}, {1, 2, 3}},
        {3.0f, {1.0f, 1.0f}, {1, 2}},
    };
    for (const Case& c : cases) {
        CountingListener listener;
        float            value = 0;
        IxoTween         tween(&value, 1.0f, 0.0f, 100.0f, &listener, 5);
        tween.startLooping();
        ASSERT_TRUE(tween.mLooping);
        for (size_t i = 0; i < c.remaining.size(); ++i) {
            tween.apply(c.dt);
            EXPECT_NEAR(tween.mRemaining, c.remaining[i], 1e-5f) << c.dt << " frame " << i;
            EXPECT_GT(tween.mRemaining, 0.0f);
            EXPECT_NEAR(value, 100.0f * (1.0f - c.remaining[i]), 1e-3f);
            EXPECT_EQ(static_cast<int>(listener.ids.size()), c.calls[i]) << c.dt << " frame " << i;
            EXPECT_TRUE(tween.isRunning());
        }
    }
}

TEST(IxoTween, StartEndsAPreviousLoopAndZeroOrNegativeDurationsFinishAtOnce)
{
    float    value = 0;
    IxoTween looping(&value, 1.0f, 0.0f, 1.0f, nullptr, 0);
    looping.startLooping();
    looping.start();
    EXPECT_FALSE(looping.mLooping);

    // With no time to run, start writes the end value itself and leaves the tween not running, so
    // the listener is never called, not even by a later apply.
    for (float duration : {0.0f, -1.0f}) {
        CountingListener listener;
        float            target = 5;
        IxoTween         tween(&target, duration, 1.0f, 9.0f, &listener, 1);
        tween.start();
        EXPECT_EQ(target, 9.0f) << duration;
        EXPECT_FALSE(tween.isRunning());
        tween.apply(0.016f);
        EXPECT_EQ(target, 9.0f);
        EXPECT_TRUE(listener.ids.empty());
    }
}

TEST(IxoTween, StopWhileRunningWritesToAndDisables)
{
    float    value = 0;
    IxoTween tween(&value, 1.0f, 0.0f, 8.0f, nullptr, 0);
    tween.start();
    tween.apply(0.25f);
    EXPECT_EQ(value, 2.0f);
    // A quarter of the way gives 2, and stop then jumps to the end value 8. Because it also
    // disables the tween, the next apply leaves the target alone, unlike a finished tween that is
    // still enabled.
    tween.stop();
    EXPECT_EQ(value, 8.0f);
    EXPECT_FALSE(tween.enabled());
    value = 1;
    tween.apply(0.25f);
    EXPECT_EQ(value, 1.0f);
    // Restarting enables it again from the start value.
    tween.start();
    EXPECT_EQ(value, 0.0f);
}

TEST(IxoInertialMover, AVelocityHoldsForAnySequenceOfStepLengths)
{
    float            x = 3;
    IxoInertialMover mover(&x, 0.0f);
    mover.start();
    mover.setVelocity(10.0f);
    float expected = 3;
    // The steps differ in length on purpose. 0.016 s moves x by 0.16 and the next 0.05 s must move
    // it by 0.5, so repeating the last displacement unscaled would fail here.
    for (float dt : {0.016f, 0.05f, 0.001f, 0.1f, 0.016f}) {
        mover.apply(dt);
        expected += 10.0f * dt;
        EXPECT_NEAR(x, expected, 1e-4f) << dt;
    }
}

TEST(IxoInertialMover, AVelocitySetBeforeStartIsLostAndTheMoverOverwritesItsTarget)
{
    float            x = 7;
    IxoInertialMover mover(&x, 0.0f);
    mover.setVelocity(10.0f);
    x = 2; // written elsewhere before the start
    // Starting takes the target's present value, 2, as the position and drops the velocity set
    // before it. From then on the mover works from its own position, which is why the 50 written
    // later is replaced by 2.
    mover.start();
    EXPECT_EQ(x, 2.0f);
    mover.apply(0.5f);
    EXPECT_EQ(x, 2.0f);
    x = 50; // written elsewhere while it runs
    mover.apply(0.5f);
    EXPECT_EQ(x, 2.0f);
}

TEST(IxoInertialMover, ConstantAccelerationAtAConstantStep)
{
    // At a constant step this is Verlet: x_n = x_0 + v t + a dt^2 n (n + 1) / 2.
    float            y = 0;
    IxoInertialMover mover(&y, -100.0f);
    mover.start();
    mover.setVelocity(20.0f);
    const float dt = 0.02f;
    for (int n = 1; n <= 50; ++n) {
        mover.apply(dt);
        // Each step gains a dt^2 = 0.04 more fall than the one before: n = 1 gives 0.4 - 0.04 =
        // 0.36, n = 2 gives 0.8 - 0.12 = 0.68. At n = 50 the result is -31, where the continuous
        // formula would give -30.
        const double expected = 20.0 * dt * n - 100.0 * dt * dt * n * (n + 1) / 2.0;
        EXPECT_NEAR(y, expected, 1e-3) << n;
    }
}
