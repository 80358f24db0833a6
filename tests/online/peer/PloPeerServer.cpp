// PloPeerServer: an independent SOAP peer made with gSOAP from PloPeerService.h.
// Usage: plo_gsoap_peer LOG PORTFILE COUNT. Listens on 127.0.0.1 only (plain HTTP: the client
// allows it for loopback), writes its port to PORTFILE, serves COUNT requests at most and at
// most 30 seconds, and writes what it decoded of every request to LOG, one "name=value" line
// per field ("(nil)" for a missing string). Answers are canned, chosen by the input.
#include "soapH.h"

// The namespace table needs the declarations above.
#include "PloPeer.nsmap"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Runs a small gSOAP server that logs the arguments it decoded and sends back prepared answers.
// main binds a port, publishes it, then accepts and serves one connection at a time; soap_serve
// reads a request and, through the generated code, calls the matching ns__ function below. These
// functions share gLog, which main opens before the first request. What they allocate for an
// answer belongs to the soap context and lasts until main clears it after the reply has gone out.
FILE* gLog = nullptr;

// Passing null to fprintf for %s is undefined, so an absent string gets a visible mark that also
// sets it apart from an empty one.
const char* shown(const char* text)
{
    return text ? text : "(nil)";
}

void logText(const char* name, const char* value)
{
    fprintf(gLog, "%s=%s\n", name, shown(value));
    // Flushed line by line because a process ended by the alarm does not write out its buffers;
    // what was decoded until then stays readable.
    fflush(gLog);
}
void logInt(const char* name, long value)
{
    fprintf(gLog, "%s=%ld\n", name, value);
    fflush(gLog);
}

// __ptr and __size are the pair by which gSOAP recognises an array: __size says how many entries
// of __ptr to write. Array and text are allocated in the context, so nobody frees them singly.
ArrayOfString* oneMessage(struct soap* soap, const char* text)
{
    ArrayOfString* array = soap_new_ArrayOfString(soap);
    array->__ptr         = static_cast<char**>(soap_malloc(soap, sizeof(char*)));
    array->__ptr[0]      = soap_strdup(soap, text);
    array->__size        = 1;
    return array;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    // SIGALRM ends the process by default, even while it is blocked in accept or receive, so a
    // client that fails cannot leave the peer running. The timeouts below normally end it earlier.
    alarm(30);
    gLog = fopen(argv[1], "w");
    if (gLog == nullptr)
        return 2;
    // SOAP_C_UTFSTRING makes gSOAP hold char* strings as UTF-8, both when reading and writing, so
    // the log shows characters beyond ASCII as UTF-8 bytes.
    struct soap* soap    = soap_new1(SOAP_C_UTFSTRING);
    soap->bind_flags     = SO_REUSEADDR;
    soap->accept_timeout = 20;
    soap->recv_timeout   = 10;
    soap->send_timeout   = 10;
    // Port 0 lets the system pick a free port, which is why getsockname has to ask for it
    // afterwards. Exit code 3 means that binding failed, 2 bad arguments or a log that would not
    // open.
    if (!soap_valid_socket(soap_bind(soap, "127.0.0.1", 0, 4)))
        return 3;
    sockaddr_in address{};
    socklen_t   size = sizeof address;
    getsockname(soap->master, reinterpret_cast<sockaddr*>(&address), &size);
    // Written only once the socket is listening, so a client that has read the port can connect at
    // once and waits in the queue until soap_accept.
    FILE* portFile = fopen(argv[2], "w");
    fprintf(portFile, "%d\n", ntohs(address.sin_port));
    fclose(portFile);

    const int count = atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        // A time-out also lands here, so fewer than count requests still lead to an orderly end
        // with code 0.
        if (!soap_valid_socket(soap_accept(soap)))
            break;
        // A failed request is logged as "error=" with gSOAP's code, and the loop goes on to the
        // next connection.
        if (soap_serve(soap) != SOAP_OK)
            fprintf(gLog, "error=%d\n", soap->error);
        fflush(gLog);
        // soap_destroy deletes the C++ objects, soap_end then frees the remaining data; gSOAP
        // wants them in this order. Pointers from this request are dead afterwards.
        soap_destroy(soap);
        soap_end(soap);
    }
    soap_free(soap);
    fclose(gLog);
    return 0;
}

int ns__CheckVersion(struct soap* soap, char* key, char* platform, char* version,
                     ns__CheckVersionResponse* out)
{
    logText("operation", "CheckVersion");
    logText("api_access_key", key);
    logText("platform", platform);
    logText("version", version);
    out->return_           = soap_new_ns__VersionStruct(soap);
    // The & in the address has to be escaped on the wire, so the client must decode it to get this
    // text back.
    out->return_->url      = soap_strdup(soap, "https://peer.example/download?a=1&b=2");
    out->return_->version  = soap_strdup(soap, "1.2.2.0080");
    out->return_->platform = soap_strdup(soap, platform);
    out->return_->messages = oneMessage(soap, "SuggestUpgrade");
    return SOAP_OK;
}

int ns__Authenticate(struct soap* soap, char* key, char* username, char* password, char* version,
                     ns__AuthenticateResponse* out)
{
    logText("operation", "Authenticate");
    logText("api_access_key", key);
    logText("username", username);
    logText("password", password);
    logText("version", version);
    out->return_ = soap_new_ns__AuthStruct(soap);
    // The name may be null, which strcmp must not see. "baduser" gets a normal answer with a
    // message and no account, not a SOAP fault, hence SOAP_OK.
    if (username != nullptr && strcmp(username, "baduser") == 0) {
        out->return_->account  = nullptr;
        out->return_->messages = oneMessage(soap, "InvalidCredentials");
        return SOAP_OK;
    }
    ns__AccountStruct* account   = soap_new_ns__AccountStruct(soap);
    account->zivodadozi_USCOREid = 4711;
    account->updated_USCOREat    = 1230768000; // 2009-01-01T00:00:00Z
    account->created_USCOREat    = 1230768000;
    account->username            = soap_strdup(soap, username);
    account->email               = soap_strdup(soap, "a@b.example");
    out->return_->account        = account;
    out->return_->messages       = nullptr;
    return SOAP_OK;
}

// The context stays unnamed because the answer is a plain bool and needs no allocation.
int ns__SaveGame(struct soap*, char* key, int id, ns__GameStruct* game, ns__SaveGameResponse* out)
{
    logText("operation", "SaveGame");
    logText("api_access_key", key);
    logInt("zivodadozi_id", id);
    if (game == nullptr) {
        logText("game", nullptr);
    } else {
        logInt("game.lpm", game->lpm);
        logInt("game.zivodadozi_id", game->zivodadozi_USCOREid);
        logInt("game.lines", game->lines);
        logText("game.qpf", game->qpf);
        logText("game.qvr", game->qvr);
        logInt("game.score", game->score);
        logInt("game.duration", game->duration);
        logText("game.mode", game->mode);
        // Logged as seconds since 1970, after gSOAP has read the text. The Z makes it UTC:
        // 2010-01-02T14:05:09Z appears as 1262441109.
        logInt("game.time", static_cast<long>(game->time));
        logText("game.username", game->username);
        logInt("game.qpm", game->qpm);
        logInt("game.level", game->level);
    }
    // Reports success for any input, even when no game arrived.
    out->return_ = true;
    return SOAP_OK;
}

int ns__FindBestGame(struct soap* soap, char* key, char* mode, char* period, ns__FindBestGameResponse* out)
{
    logText("operation", "FindBestGame");
    logText("api_access_key", key);
    logText("mode", mode);
    logText("period", period);
    ns__GameStruct* game      = soap_new_ns__GameStruct(soap);
    game->lpm                 = 12;
    game->zivodadozi_USCOREid = 99;
    game->lines               = 40;
    game->qpf                 = soap_strdup(soap, "QPF_s.gvr");
    // Holds &, < and >, so the client's decoding of entities is exercised; the negative score does
    // the same for the sign.
    game->qvr                 = soap_strdup(soap, "86)C&<>'");
    game->score               = -5;
    game->duration            = 61234;
    game->mode                = soap_strdup(soap, mode);
    game->time                = 1237120496; // 2009-03-15T12:34:56Z
    game->username            = soap_strdup(soap, "SOMEONE");
    game->qpm                 = 77;
    game->level               = 3;
    out->return_              = game;
    return SOAP_OK;
}

int ns__FindBestGameByZivodadoziId(struct soap* soap, char* key, int id, char* mode, char* period,
                                   ns__FindBestGameByZivodadoziIdResponse* out)
{
    logText("operation", "FindBestGameByZivodadoziId");
    logText("api_access_key", key);
    logInt("zivodadozi_id", id);
    logText("mode", mode);
    logText("period", period);
    // No game yet: every string missing.
    ns__GameStruct* game = soap_new_ns__GameStruct(soap);
    // Sends the id back as the level, so the client can see that it arrived with its sign: -4711
    // returns as level -4711.
    game->level          = id;
    out->return_         = game;
    return SOAP_OK;
}
