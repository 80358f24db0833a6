// IxoOnlineModule: the entry point of the module that holds the link to the web service.
#pragma once

#include "online/IxoServiceLink.h"
#include "online/OnlineSettings.h"

// The link to the web service and all it needs of libcurl and libxml2 (online/link) are built
// as a module of their own beside the program, which the platform loads at the first service
// call: a run that never calls the service loads neither library nor what they bring (TLS,
// Kerberos, LDAP, ICU). The module takes the debug print from the program that loads it.
namespace IxoOnlineModule {

constexpr const char* kFileName   = "plomirvekt-online.so";
constexpr const char* kEntryPoint = "ixoCreateWebServiceLink";

} // namespace IxoOnlineModule

// The module's entry: a new link to the service the settings name, which the caller deletes;
// null without settings. Call it on the main thread (the transport's one-time library set-up).
extern "C" __attribute__((visibility("default"))) IxoServiceLink*
ixoCreateWebServiceLink(const OnlineSettings* settings);

using IxoCreateWebServiceLink = decltype(&ixoCreateWebServiceLink);
