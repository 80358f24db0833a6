// IxoDebug: the debug print and the non-fatal assertion.
#include "engine/core/IxoDebug.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace {

// Worker threads trace too, so the sink is guarded.
std::mutex& sinkLock()
{
    static std::mutex lock;
    return lock;
}

// Callers hold sinkLock while they use the returned reference; deliver, hasSink and
// IxoDebug_setSink each take it first.
IxoDebugSink& sinkSlot()
{
    static IxoDebugSink sink;
    return sink;
}

std::string formatText(const char* format, va_list args)
{
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it works on a copy and args stays
    // intact for the second pass.
    va_copy(copy, args);
    char small[512];
    int  length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0)
        return std::string();
    // The length leaves out the terminator: 511 characters still fit in the array, 512 need the
    // second pass.
    if (static_cast<size_t>(length) < sizeof small)
        return std::string(small, static_cast<size_t>(length));
    // One extra byte takes the terminator that vsnprintf writes; the resize below drops it again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

// The sink runs with the lock held, and the mutex is not recursive, so a sink must not print or
// replace the sink itself.
void deliver(const std::string& text)
{
    std::lock_guard<std::mutex> guard(sinkLock());
    if (sinkSlot())
        sinkSlot()(text.c_str());
}

bool hasSink()
{
    std::lock_guard<std::mutex> guard(sinkLock());
    return static_cast<bool>(sinkSlot());
}

} // namespace

void IxoDebug_print(const char* format, ...)
{
    // Without a sink the formatting is skipped. The lock is released in between, so deliver tests
    // the slot again.
    if (format == nullptr || !hasSink())
        return;
    va_list args;
    va_start(args, format);
    std::string text = formatText(format, args);
    va_end(args);
    deliver(text);
}

bool IxoDebug_assert(bool condition, const char* message)
{
    if (condition)
        return true;
    IxoDebug_print("__IxoDebug_assert: ASSERT FAILED: ");
    // The message goes in as an argument, so a percent sign in it is plain text; a null message
    // prints as nothing.
    IxoDebug_print("    message = %s%s%s%s", " ", message ? message : "", " ", "\n");
    IxoDebug_print("\n");
    return false;
}

void IxoDebug_output(const char* format, ...)
{
    if (format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::string text = formatText(format, args);
    va_end(args);
    std::fputs(text.c_str(), stderr);
    deliver(text);
}

IxoDebugSink IxoDebug_setSink(IxoDebugSink sink)
{
    std::lock_guard<std::mutex> guard(sinkLock());
    return std::exchange(sinkSlot(), std::move(sink));
}
