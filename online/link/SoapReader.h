// SoapReader: reads a SOAP 1.1 RPC answer of the web service into its structures.
#pragma once

#include "online/WebServiceStructs.h"

#include <cstddef>
#include <string>

struct _xmlDoc;
struct _xmlNode;

// The answer is outside input. It is parsed without network access, without DTDs (a document
// that has one is refused before any entity is declared) and under a size cap. Elements are
// matched by namespace URI and local name, never by prefix. Fields are found by local name in
// any order; unknown ones are ignored; a missing or nil string stays missing, a missing int
// reads 0, a malformed int (anything but decimal within 32 bits) fails. "href" references to
// Body-level elements are followed one level deep.
class SoapReader {
public:
    static constexpr size_t kMaxAnswerBytes = 4u << 20; // the largest real answer is under 200 KB

    SoapReader() = default;
    ~SoapReader();
    SoapReader(const SoapReader&)            = delete;
    SoapReader& operator=(const SoapReader&) = delete;

    // Parses the answer of the operation and finds its return value. False when the text is not
    // well-formed, too large, has a DTD, has no Envelope and Body, holds a Fault, or lacks the
    // operation's response element or its return value.
    bool parse(const char* data, size_t size, const char* operation);
    bool parse(const std::string& text, const char* operation)
    {
        return parse(text.data(), text.size(), operation);
    }

    // True when the last parse found a SOAP Fault in the Body.
    bool isFault() const { return mFault; }

    // Read the return value; on failure the out value is left untouched.
    bool readVersion(VersionStruct& out) const;
    bool readAuth(AuthStruct& out) const;
    bool readGame(GameStruct& out) const;
    bool readBoolean(bool& out) const;

private:
    void release();

    _xmlDoc*  mDoc    = nullptr;
    _xmlNode* mBody   = nullptr;
    _xmlNode* mReturn = nullptr;
    bool      mFault  = false;
};
