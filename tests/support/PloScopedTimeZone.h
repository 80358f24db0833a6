// PloScopedTimeZone: sets the process's time zone for one scope and puts the previous one back.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

// Points TZ at the given zone, then restores the old value on destruction. TZ belongs to the whole
// process, so nested scopes must end in reverse order.
class PloScopedTimeZone {
public:
    explicit PloScopedTimeZone(const char* zone)
    {
        const char* previous = std::getenv("TZ");
        // Unset and empty are different states, so this is kept apart from the text.
        mHadPrevious         = previous != nullptr;
        if (mHadPrevious)
            mPrevious = previous;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~PloScopedTimeZone()
    {
        if (mHadPrevious)
            setenv("TZ", mPrevious.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    PloScopedTimeZone(const PloScopedTimeZone&)            = delete;
    PloScopedTimeZone& operator=(const PloScopedTimeZone&) = delete;

private:
    bool        mHadPrevious = false;
    std::string mPrevious;
};
