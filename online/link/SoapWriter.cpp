// SoapWriter: writes the exact characters of a SOAP 1.1 RPC request body.
#include "online/link/SoapWriter.h"

namespace {

// This opens the envelope and the body and leaves both open; finish() adds kEnvelopeEnd, so the
// two texts must be changed as a pair.
constexpr const char* kEnvelopeStart =
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\">"
    "<soap:Body soap:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">";
constexpr const char* kEnvelopeEnd = "</soap:Body></soap:Envelope>";

// The service expects structures typed with this prefix although the envelope declares the
// encoding namespace as soapenc; the characters are kept as the service knows them.
constexpr const char* kStructType = "SOAP-ENC:Dictionary";

// text() asks this after joining surrogate pairs, so a surrogate that gets here is unpaired and is
// refused.
bool isXmlChar(uint32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// Expects a code point that isXmlChar() has accepted, as the range is not checked here. The first
// byte holds the top bits and each later byte six more: U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

// Opens the operation element. The name is kept because finish() needs it again for the closing
// tag.
SoapWriter::SoapWriter(const char* operation) : mOperation(operation)
{
    mBody = kEnvelopeStart;
    mBody += "<snp:";
    mBody += mOperation;
    mBody += " xmlns:snp=\"urn:ActionWebService\">";
}

// Name and type go in as they are, so they must already be valid in XML; only text() escapes.
void SoapWriter::typedStart(const char* name, const char* type)
{
    mBody += '<';
    mBody += name;
    mBody += " xsi:type=\"";
    mBody += type;
    mBody += "\">";
}

void SoapWriter::endTag(const char* name)
{
    mBody += "</";
    mBody += name;
    mBody += '>';
}

// At the first forbidden character this clears mWritable and stops. Later writes still append, but
// nothing sets the flag back, so finish() is bound to fail.
void SoapWriter::text(const std::u16string& value)
{
    for (size_t i = 0; i < value.size(); ++i) {
        uint32_t c = value[i];
        // The index test comes before value[i + 1] is read; a high surrogate at the very end stays
        // single and is refused below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < value.size() && value[i + 1] >= 0xDC00 &&
            value[i + 1] <= 0xDFFF) {
            // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (value[i + 1] - 0xDC00);
            // Skips the low half, which would otherwise be read alone and spoil the text.
            ++i;
        }
        if (!isXmlChar(c)) {
            mWritable = false;
            return;
        }
        // Quotes need no escape because the text only ever stands between tags, not inside an
        // attribute.
        switch (c) {
        case '&':
            mBody += "&amp;";
            break;
        case '<':
            mBody += "&lt;";
            break;
        case '>':
            mBody += "&gt;";
            break;
        default:
            appendUtf8(mBody, c);
            break;
        }
    }
}

void SoapWriter::writeString(const char* name, const SoapText& value)
{
    // A missing text becomes a nil element without a type, while an empty one becomes a typed
    // element with nothing in it.
    if (!value) {
        mBody += '<';
        mBody += name;
        mBody += " xsi:nil=\"1\"/>";
        return;
    }
    writeString(name, *value);
}

void SoapWriter::writeString(const char* name, const std::u16string& value)
{
    typedStart(name, "xsd:string");
    text(value);
    endTag(name);
}

void SoapWriter::writeInt(const char* name, int32_t value)
{
    typedStart(name, "xsd:int");
    mBody += std::to_string(value);
    endTag(name);
}

void SoapWriter::writeDateTime(const char* name, const SoapText& value)
{
    typedStart(name, "xsd:dateTime");
    // Unlike writeString(), a missing time gives an empty typed element, not a nil one.
    if (value)
        text(*value);
    endTag(name);
}

void SoapWriter::beginStruct(const char* name)
{
    typedStart(name, kStructType);
}

void SoapWriter::endStruct(const char* name)
{
    endTag(name);
}

void SoapWriter::writeGame(const char* name, const GameStruct& game)
{
    beginStruct(name);
    writeInt("lpm", game.lpm);
    writeInt("zivodadozi_id", game.zivodadozi_id);
    writeInt("lines", game.lines);
    writeString("qpf", game.qpf);
    writeString("qvr", game.qvr);
    writeInt("score", game.score);
    writeInt("duration", game.duration);
    writeString("mode", game.mode);
    writeDateTime("time", game.time);
    writeString("username", game.username);
    writeInt("qpm", game.qpm);
    writeInt("level", game.level);
    endStruct(name);
}

bool SoapWriter::finish(std::string& body)
{
    mBody += "</snp:";
    mBody += mOperation;
    mBody += '>';
    mBody += kEnvelopeEnd;
    // Checked only here, so callers can write all parameters without testing each one. The
    // caller's body is emptied on failure, leaving no partial request to send.
    if (!mWritable) {
        body.clear();
        return false;
    }
    body = std::move(mBody);
    // A moved-from string has no specified content, so it is cleared. The writer is used up after
    // this: its opening tags are gone.
    mBody.clear();
    return true;
}
