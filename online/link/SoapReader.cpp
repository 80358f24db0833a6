// SoapReader: reads a SOAP 1.1 RPC answer of the web service into its structures.
#include "online/link/SoapReader.h"

#include "engine/core/IxoDebug.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <cstring>
#include <mutex>

namespace {

// Turns the XML text of a service answer into the version, account, game or boolean value it
// carries. A parse builds the libxml2 tree, checks the envelope and keeps pointers to the Body and
// the return element; the read methods then walk that tree through a short-lived AnswerTree. The
// Body is kept because values may be references to elements placed beside the response. A
// successful parse must come before a read, and the next parse frees the tree. Throughout, a
// missing or nil value is a valid result, while a malformed one fails the whole read.
constexpr const char* kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kXsiNs      = "http://www.w3.org/2001/XMLSchema-instance";

const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

// Accepts a null node, so callers can pass a lookup result unchecked. A null ns matches an element
// in any namespace or in none. The prefix plays no part, since libxml2 keeps it in node->ns and
// only the local name in node->name.
bool isNamed(const xmlNode* node, const char* ns, const char* localName)
{
    if (node == nullptr || node->type != XML_ELEMENT_NODE || !xmlStrEqual(node->name, X(localName)))
        return false;
    if (ns == nullptr)
        return true;
    return node->ns != nullptr && xmlStrEqual(node->ns->href, X(ns));
}

// Skips the text and comment nodes that indentation leaves between elements. A null parent gives
// null, so lookups can be chained.
xmlNode* firstElement(const xmlNode* parent)
{
    for (xmlNode* n = parent ? parent->children : nullptr; n != nullptr; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            return n;
    return nullptr;
}

xmlNode* nextElement(const xmlNode* node)
{
    for (xmlNode* n = node->next; n != nullptr; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            return n;
    return nullptr;
}

// Looks at direct children only, and the first of several with the same name wins.
xmlNode* childNamed(const xmlNode* parent, const char* ns, const char* localName)
{
    for (xmlNode* n = firstElement(parent); n != nullptr; n = nextElement(n))
        if (isNamed(n, ns, localName))
            return n;
    return nullptr;
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Text made only of blanks comes out empty: begin reaches end and the second loop does not run.
std::string trimmed(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && isXmlSpace(text[begin]))
        ++begin;
    while (end > begin && isXmlSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// An attribute's value by namespace and local name (ns null: no namespace).
bool attribute(const xmlNode* node, const char* ns, const char* localName, std::string& value)
{
    // libxml2 returns an allocated copy here, which must go back through xmlFree once it is in the
    // string. An attribute that is present but empty still counts as found.
    xmlChar* raw = ns ? xmlGetNsProp(node, X(localName), X(ns)) : xmlGetNoNsProp(node, X(localName));
    if (raw == nullptr)
        return false;
    value = reinterpret_cast<const char*>(raw);
    xmlFree(raw);
    return true;
}

// Only xsi:nil in its proper namespace counts, and both boolean spellings, "true" and "1", are
// accepted.
bool isNil(const xmlNode* node)
{
    std::string value;
    if (!attribute(node, kXsiNs, "nil", value))
        return false;
    value = trimmed(value);
    return value == "true" || value == "1";
}

// The character data directly inside an element; false when it holds elements.
bool directText(const xmlNode* node, std::string& text)
{
    text.clear();
    for (const xmlNode* n = node->children; n != nullptr; n = n->next) {
        if (n->type == XML_ELEMENT_NODE)
            return false;
        // Text can be split over several nodes, so the pieces are joined: "a", a comment and "b"
        // read as "ab". Comments and unexpanded entity references add nothing.
        if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content != nullptr)
            text += reinterpret_cast<const char*>(n->content);
    }
    return true;
}

// Tells a real structure, where only indentation stands between the fields, from an element
// holding loose text.
bool hasOnlySpaceText(const xmlNode* node)
{
    for (const xmlNode* n = node->children; n != nullptr; n = n->next) {
        if (n->type != XML_TEXT_NODE && n->type != XML_CDATA_SECTION_NODE)
            continue;
        for (const xmlChar* c = n->content; c != nullptr && *c != 0; ++c)
            if (!isXmlSpace(static_cast<char>(*c)))
                return false;
    }
    return true;
}

bool utf16FromUtf8(const std::string& in, std::u16string& out)
{
    out.clear();
    // Enough for the worst case, as UTF-16 never needs more units than UTF-8 has bytes.
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        const unsigned char b     = static_cast<unsigned char>(in[i]);
        uint32_t            c     = 0;
        size_t              extra = 0;
        // The lead byte's high bits give the sequence length, and its low bits start the code
        // point. A stray continuation byte, 0x80 to 0xBF, matches no branch and fails.
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c     = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c     = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c     = b & 0x07;
            extra = 3;
        } else {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            // A sequence cut off by the end of the text fails instead of reading past it.
            if (i + k >= in.size())
                return false;
            const unsigned char cont = static_cast<unsigned char>(in[i + k]);
            if ((cont & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (cont & 0x3F);
        }
        i += extra + 1;
        // Surrogate values are not characters of their own, and beyond 0x10FFFF no surrogate pair
        // could hold the result.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        // Code points above 16 bits become a surrogate pair. For example F0 9F 98 80 decodes to
        // 0x1F600; less 0x10000 that is 0xF600, whose top ten bits give 0xD83D and low ten bits
        // 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return true;
}

// xsd:int: optional sign and decimal digits, surrounding blanks allowed, within 32 bits.
bool parseInt32(const std::string& raw, int32_t& value)
{
    const std::string text     = trimmed(raw);
    size_t            i        = 0;
    bool              negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // Empty text, blanks alone or a lone sign hold no digits and fail.
    if (i == text.size())
        return false;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        magnitude = magnitude * 10 + (text[i] - '0');
        // One above INT32_MAX is let through because -2147483648 needs that magnitude; the signed
        // check below then refuses a positive 2147483648. Stopping inside the loop also keeps a
        // long run of digits from overflowing the 64-bit sum.
        if (magnitude > int64_t(INT32_MAX) + 1)
            return false;
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return false;
    value = static_cast<int32_t>(signedValue);
    return true;
}

// A DOCTYPE stops the parse at once, before any of its declarations is read.
void refuseDtd(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    xmlParserCtxtPtr parser = static_cast<xmlParserCtxtPtr>(context);
    // Any non-null value would do as the mark. parse clears _private before reading and tests it
    // afterwards, which lets it report a refused document type apart from malformed text.
    parser->_private        = parser; // marks the refusal
    xmlStopParser(parser);
}

void initParserOnce()
{
    // call_once makes the library set-up run a single time even when several readers parse at once
    // on different threads.
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// Reading of one answer tree; every step answers false on a malformed value.
class AnswerTree {
public:
    // Borrows the Body element, so it must not outlive the reader's document.
    explicit AnswerTree(const xmlNode* body) : mBody(body) {}

    // Follows an href="#id" to the Body-level element with that id, one level deep.
    bool resolve(const xmlNode* node, const xmlNode*& target) const
    {
        // Set first, so a node without an href resolves to itself and null stays null. The node
        // comes in by value, which lets callers pass the same variable as input and target.
        target = node;
        std::string href;
        if (node == nullptr || !attribute(node, nullptr, "href", href))
            return true;
        // Only references within the document are accepted; "#" alone or an outside address fails.
        if (href.size() < 2 || href[0] != '#')
            return false;
        const std::string id = href.substr(1);
        for (const xmlNode* n = firstElement(mBody); n != nullptr; n = nextElement(n)) {
            std::string value;
            if (attribute(n, nullptr, "id", value) && value == id) {
                // The target's own href is not looked at, so references that point at each other
                // cannot cause a loop.
                target = n;
                return true;
            }
        }
        // A reference to an id that is not there is malformed, not merely missing.
        return false;
    }

    bool string(const xmlNode* parent, const char* name, SoapText& out) const
    {
        return stringNode(childNamed(parent, nullptr, name), out);
    }

    // True means nothing was malformed, not that a value exists: missing and nil leave out without
    // a value. A present but empty element gives an empty string, which stays distinct from
    // missing.
    bool stringNode(const xmlNode* node, SoapText& out) const
    {
        out.reset();
        // The reference is followed before the nil test, so nil is read from the element that
        // would hold the value.
        if (!resolve(node, node))
            return false;
        if (node == nullptr || isNil(node))
            return true;
        std::string    text;
        std::u16string units;
        if (!directText(node, text) || !utf16FromUtf8(text, units))
            return false;
        out = std::move(units);
        return true;
    }

    // Missing and nil both read 0, so the caller can't tell them from a sent 0. An empty element
    // is different: it has no digits and fails.
    bool integer(const xmlNode* parent, const char* name, int32_t& out) const
    {
        out                 = 0;
        const xmlNode* node = childNamed(parent, nullptr, name);
        if (!resolve(node, node))
            return false;
        if (node == nullptr || isNil(node))
            return true;
        std::string text;
        return directText(node, text) && parseInt32(text, out);
    }

    // A structure element, or null when it is missing or nil.
    bool structure(const xmlNode* node, const xmlNode*& out) const
    {
        out = nullptr;
        if (!resolve(node, node))
            return false;
        if (node == nullptr || isNil(node))
            return true;
        // Loose text means a plain value came where fields were expected, so the read fails
        // instead of giving a structure with everything missing.
        if (!hasOnlySpaceText(node))
            return false;
        out = node;
        return true;
    }

    // Items are taken in document order whatever their element names. A nil item stays in the list
    // as an entry without a value, keeping the positions of the others.
    bool array(const xmlNode* parent, const char* name, SoapTextArray& out) const
    {
        out.reset();
        const xmlNode* node = nullptr;
        if (!structure(childNamed(parent, nullptr, name), node))
            return false;
        if (node == nullptr)
            return true;
        std::vector<SoapText> items;
        for (const xmlNode* item = firstElement(node); item != nullptr; item = nextElement(item)) {
            SoapText text;
            if (!stringNode(item, text))
                return false;
            items.push_back(std::move(text));
        }
        // An empty array is reported as missing, so an array that has a value holds at least one
        // item.
        if (!items.empty())
            out = std::move(items);
        return true;
    }

    bool account(const xmlNode* node, std::optional<AccountStruct>& out) const
    {
        out.reset();
        const xmlNode* s = nullptr;
        if (!structure(node, s))
            return false;
        if (s == nullptr)
            return true;
        // Filled in a local and moved out only when every field was read, so a bad field never
        // leaves a half-filled account. A missing or nil account has already returned true with
        // out empty.
        AccountStruct a;
        if (!integer(s, "zivodadozi_id", a.zivodadozi_id) || !string(s, "last_name", a.last_name) ||
            !string(s, "updated_at", a.updated_at) || !string(s, "time_zone", a.time_zone) ||
            !string(s, "email", a.email) || !string(s, "username", a.username) ||
            !string(s, "first_name", a.first_name) || !string(s, "created_at", a.created_at))
            return false;
        out = std::move(a);
        return true;
    }

    bool game(const xmlNode* node, GameStruct& out) const
    {
        const xmlNode* s = nullptr;
        if (!structure(node, s))
            return false;
        // With no structure the defaults of GameStruct are handed out and the read still succeeds.
        // A malformed field returns before out is touched.
        GameStruct g;
        if (s != nullptr &&
            (!integer(s, "lpm", g.lpm) || !integer(s, "zivodadozi_id", g.zivodadozi_id) ||
             !integer(s, "lines", g.lines) || !string(s, "qpf", g.qpf) || !string(s, "qvr", g.qvr) ||
             !integer(s, "score", g.score) || !integer(s, "duration", g.duration) ||
             !string(s, "mode", g.mode) || !string(s, "time", g.time) || !string(s, "username", g.username) ||
             !integer(s, "qpm", g.qpm) || !integer(s, "level", g.level)))
            return false;
        out = std::move(g);
        return true;
    }

private:
    const xmlNode* mBody;
};

} // namespace

SoapReader::~SoapReader()
{
    release();
}

// mBody and mReturn point into the document and die with it, so all of them are cleared together.
// That makes a second call harmless and lets the read methods detect a reader without an answer by
// a null mReturn.
void SoapReader::release()
{
    if (mDoc != nullptr)
        xmlFreeDoc(mDoc);
    mDoc    = nullptr;
    mBody   = nullptr;
    mReturn = nullptr;
    mFault  = false;
}

bool SoapReader::parse(const char* data, size_t size, const char* operation)
{
    // Drops the previous answer and its fault flag first, so a failed parse can't leave old values
    // readable.
    release();
    // The cap also keeps the size within int, which the libxml2 call below takes.
    if (data == nullptr || size == 0 || size > kMaxAnswerBytes) {
        IxoDebug_print("SoapReader::parse: answer of %zu bytes refused\n", size);
        return false;
    }
    initParserOnce();
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (parser == nullptr)
        return false;
    // These hooks must be in place before the read starts, since the parser calls them when it
    // meets a DOCTYPE.
    parser->sax->internalSubset = refuseDtd;
    parser->sax->externalSubset = refuseDtd;
    parser->_private            = nullptr;
    // No XML_PARSE_NOENT, no XML_PARSE_DTDLOAD, no XML_PARSE_HUGE: entities stay unexpanded and
    // the parser's own depth and size limits hold.
    mDoc                  = xmlCtxtReadMemory(parser, data, static_cast<int>(size), nullptr, nullptr,
                                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Both results live in the parser context and have to be copied before it is freed. The
    // document is separate and stays with this reader until release.
    const bool dtdRefused = parser->_private != nullptr;
    const bool wellFormed = parser->wellFormed != 0;
    xmlFreeParserCtxt(parser);
    // The subset tests catch a document type that reached the tree even if no refusal was marked.
    if (mDoc == nullptr || dtdRefused || !wellFormed || mDoc->intSubset != nullptr ||
        mDoc->extSubset != nullptr) {
        IxoDebug_print("SoapReader::parse: %s\n", dtdRefused ? "document type refused" : "not well-formed");
        release();
        return false;
    }

    const xmlNode* envelope = xmlDocGetRootElement(mDoc);
    if (!isNamed(envelope, kEnvelopeNs, "Envelope") ||
        (mBody = childNamed(envelope, kEnvelopeNs, "Body")) == nullptr) {
        IxoDebug_print("SoapReader::parse: no SOAP envelope\n");
        release();
        return false;
    }
    // Only the first element of the Body can be the response; later ones serve as targets for
    // references.
    const xmlNode* response = firstElement(mBody);
    if (isNamed(response, kEnvelopeNs, "Fault")) {
        IxoDebug_print("SoapReader::parse: SOAP fault\n");
        release();
        // Set after release, which would otherwise clear it. The caller still gets false and tells
        // a fault from other failures through isFault.
        mFault = true;
        return false;
    }
    // For the operation "SaveGame" the element must be named "SaveGameResponse", in whatever
    // namespace. The operation name must not be null.
    const std::string responseName = std::string(operation) + "Response";
    if (!isNamed(response, nullptr, responseName.c_str())) {
        IxoDebug_print("SoapReader::parse: no %s element\n", responseName.c_str());
        release();
        return false;
    }
    // The return accessor's name is not significant in SOAP 1.1; "return" is preferred.
    const xmlNode* result = childNamed(response, nullptr, "return");
    if (result == nullptr)
        result = firstElement(response);
    if (result == nullptr) {
        IxoDebug_print("SoapReader::parse: no return value\n");
        release();
        return false;
    }
    // The element is kept as found; a reference on it is resolved later by the read methods.
    mReturn = const_cast<xmlNode*>(result);
    return true;
}

bool SoapReader::readVersion(VersionStruct& out) const
{
    if (mReturn == nullptr)
        return false;
    AnswerTree     tree(mBody);
    const xmlNode* s = nullptr;
    VersionStruct  v;
    if (!tree.structure(mReturn, s))
        return false;
    // A missing or nil structure skips the fields and yields a default VersionStruct with success.
    // Reading into the local v keeps the caller's value intact when a field fails.
    if (s != nullptr && (!tree.string(s, "url", v.url) || !tree.string(s, "version", v.version) ||
                         !tree.string(s, "platform", v.platform) || !tree.array(s, "messages", v.messages)))
        return false;
    out = std::move(v);
    return true;
}

bool SoapReader::readAuth(AuthStruct& out) const
{
    if (mReturn == nullptr)
        return false;
    AnswerTree     tree(mBody);
    const xmlNode* s = nullptr;
    AuthStruct     a;
    if (!tree.structure(mReturn, s))
        return false;
    // A missing account isn't an error: childNamed gives null and the account stays without a
    // value, while the messages are still read.
    if (s != nullptr && (!tree.account(childNamed(s, nullptr, "account"), a.account) ||
                         !tree.array(s, "messages", a.messages)))
        return false;
    out = std::move(a);
    return true;
}

bool SoapReader::readGame(GameStruct& out) const
{
    if (mReturn == nullptr)
        return false;
    return AnswerTree(mBody).game(mReturn, out);
}

bool SoapReader::readBoolean(bool& out) const
{
    if (mReturn == nullptr)
        return false;
    SoapText text;
    // Unlike the other reads, a missing or nil value fails here, since a bool has no way to show
    // it.
    if (!AnswerTree(mBody).stringNode(mReturn, text) || !text)
        return false;
    std::string value;
    for (char16_t c : *text)
        value.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    value = trimmed(value);
    if (value == "true" || value == "1") {
        out = true;
        return true;
    }
    if (value == "false" || value == "0") {
        out = false;
        return true;
    }
    return false;
}
