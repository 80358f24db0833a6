// IxoOS: the platform-services interface, the one door to the operating system.
#include "engine/core/IxoOS.h"

#include "engine/core/IxoDebug.h"

IxoOS* IxoOS::cInstance = nullptr;

IxoOS::IxoOS() : IxoObject(0)
{
    IxoDebug_assert(cInstance == nullptr, "IxoOS( ): cInstance == 0");
    cInstance = this;
}

// A platform that is gone must not stay reachable.
IxoOS::~IxoOS()
{
    if (cInstance == this)
        cInstance = nullptr;
}

void IxoOS::ResetState() {}

void IxoOS::IxoOSApp_reportProblem(const char* text, bool /*fatal*/)
{
    IxoDebug_output("PlomirVekt: %s\n", text != nullptr ? text : "");
}
