// qeDArray: the bounds rule shared by every d-array of the rules engine.
#pragma once

#include "rules/lang/qeScriptContext.h"

// Every d-array holds 100 floats. An index outside 0..99 reads 0 and a write to it changes
// nothing; a missing array (null) reads 0 and ignores writes.
struct qeDArray {
    static constexpr int kSize = kDArraySize;

    static bool  inRange(int index) { return index >= 0 && index < kSize; }
    static float read(const float* array, int index)
    {
        return (array && inRange(index)) ? array[index] : 0.0f;
    }
    static void write(float* array, int index, float value)
    {
        if (array && inRange(index))
            array[index] = value;
    }
    static void zero(float* array)
    {
        if (array)
            for (int k = 0; k < kSize; ++k)
                array[k] = 0.0f;
    }
    static void copy(float* to, const float* from)
    {
        if (to)
            for (int k = 0; k < kSize; ++k)
                to[k] = from ? from[k] : 0.0f;
    }
};
