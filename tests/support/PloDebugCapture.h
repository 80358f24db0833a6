// PloDebugCapture: collects the debug texts reported while it lives.
#pragma once

#include "engine/core/IxoDebug.h"

#include <string>
#include <vector>

class PloDebugCapture {
public:
    PloDebugCapture();
    ~PloDebugCapture();
    PloDebugCapture(const PloDebugCapture&)            = delete;
    PloDebugCapture& operator=(const PloDebugCapture&) = delete;

    // Every text, in order.
    const std::vector<std::string>& texts() const { return mTexts; }
    // True when some text contains the fragment.
    bool contains(const std::string& fragment) const;
    // True when an assertion with exactly this message failed.
    bool asserted(const std::string& message) const;
    void clear() { mTexts.clear(); }

private:
    std::vector<std::string> mTexts;
    IxoDebugSink             mPrevious;
};
