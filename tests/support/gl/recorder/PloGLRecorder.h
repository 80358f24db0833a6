// PloGLRecorder: records the names of the OpenGL calls the engine makes while a recording lives.
#pragma once

#include <string>
#include <vector>

// Only for tests that must show that no call (or exactly one) was made. The test executable links
// the recorder's object (plo_test_gl_recorder), whose definitions of the engine's GL 1.x entry
// points stand in front of libGL's: each one notes its name while a recording is active and then
// calls the real one. glBlendEquation, reached through GLEW's pointer, is wrapped the same way.
class PloGLRecording {
public:
    PloGLRecording();
    ~PloGLRecording();
    PloGLRecording(const PloGLRecording&)            = delete;
    PloGLRecording& operator=(const PloGLRecording&) = delete;

    const std::vector<std::string>& calls() const { return mCalls; }
    int                             count(const std::string& name) const;
    void                            clear() { mCalls.clear(); }

private:
    std::vector<std::string> mCalls;
    PloGLRecording*          mPrevious;
    void*                    mSavedBlendEquation;
};
