// PlomirVekt: program entry.
#include "platform/IxoWIN32Entry.h"
#include "platform/main/IxoBlankApp.h"

int main()
{
    return IxoWIN32Main([] { return new IxoBlankApp(); });
}
