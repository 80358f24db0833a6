// PloDebugCapture: collects the debug texts reported while it lives.
#include "PloDebugCapture.h"

#include <utility>

// Installs a sink that appends each reported text to mTexts and puts the previous sink back on
// destruction, so nested captures must end in reverse order.
PloDebugCapture::PloDebugCapture()
{
    mPrevious = IxoDebug_setSink([this](const char* text) { mTexts.emplace_back(text); });
}

PloDebugCapture::~PloDebugCapture()
{
    IxoDebug_setSink(std::move(mPrevious));
}

bool PloDebugCapture::contains(const std::string& fragment) const
{
    for (const std::string& text : mTexts)
        if (text.find(fragment) != std::string::npos)
            return true;
    return false;
}

bool PloDebugCapture::asserted(const std::string& message) const
{
    // The label and the line end are part of the match, so a longer message does not count.
    return contains("    message =  " + message + " \n");
}
