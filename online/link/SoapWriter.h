// SoapWriter: writes the exact characters of a SOAP 1.1 RPC request body.
#pragma once

#include "online/WebServiceStructs.h"

#include <cstdint>
#include <string>

// The body is one line: the envelope, the body with its encoding style, the operation element
// in urn:ActionWebService, then one element per parameter. A text that XML 1.0 cannot carry
// (control characters, unpaired surrogates, U+FFFE, U+FFFF) spoils the writer: finish() then
// fails and the request must not be sent.
class SoapWriter {
public:
    explicit SoapWriter(const char* operation);

    void writeString(const char* name, const SoapText& value);
    void writeString(const char* name, const std::u16string& value);
    void writeInt(const char* name, int32_t value);
    void writeDateTime(const char* name, const SoapText& value);
    void beginStruct(const char* name);
    void endStruct(const char* name);
    void writeGame(const char* name, const GameStruct& game);

    // Closes the operation, the body and the envelope; false when a text was unwritable.
    bool finish(std::string& body);

private:
    void typedStart(const char* name, const char* type);
    void endTag(const char* name);
    void text(const std::u16string& value);

    std::string mOperation;
    std::string mBody;
    bool        mWritable = true;
};
