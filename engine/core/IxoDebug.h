// IxoDebug: the debug print and the non-fatal assertion.
#pragma once

#include <functional>

// Receives every formatted debug text. The program installs none, so debug text goes nowhere;
// tests install one to see what was reported.
using IxoDebugSink = std::function<void(const char* text)>;

// Formats a trace text and hands it to the sink, or discards it when there is none.
void IxoDebug_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// When the condition is false, reports the message through the debug print and returns; the
// caller goes on and skips the unsafe step itself. Answers the condition.
bool IxoDebug_assert(bool condition, const char* message);

// Texts meant for a developer watching the program (OpenGL errors, profile folder errors):
// written to standard error and passed to the sink.
void IxoDebug_output(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink and answers the previous one.
IxoDebugSink IxoDebug_setSink(IxoDebugSink sink);
