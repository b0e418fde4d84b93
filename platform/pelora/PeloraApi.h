#pragma once
// Exports of the user web service (libpelora.so). Plain C linkage; narrow strings UTF-8.
#include "CPelora.h"
#include "WinTypes.h"

#define PELORA_API extern "C" __attribute__((visibility("default")))

// Log levels and log function, as the engine's (1 info, 2 warning, 3 error; `tag` is
// "Class::Method"; called from any thread of the service).
using PeloraLogCallback = void (*)(int level, const char* tag, const char* text);

// Creates the service object. `dataFolder` holds the per-installation secret of
// EncodeText (created on first use, owner-only); `window` receives the results;
// `loginType` is the server environment (0, 1, 2), sent along with the login;
// `accountBase` is the account service's base address ("http(s)://host:port", no
// trailing "/"); `log` may be null. Returns null when `dataFolder` or `accountBase` is
// empty. Release with ReleaseUserlib.
// HTTPS servers are always verified, against the system's CAs. For tests and private
// deployments, PELORA_CA_FILE (read once by each CreateUserlib) names a PEM file whose
// certificates verify the account service in place of the system's CA bundle file; the
// system's CA folder still applies. libcurl itself ignores CURL_CA_BUNDLE and
// SSL_CERT_FILE, hence a variable of our own.
PELORA_API CPelora* CreateUserlib(const char* dataFolder, HWND window, int loginType, const char* accountBase,
                                  PeloraLogCallback log);

// Waits for requests still running (their results are posted or dropped when the window
// is gone), destroys the object `*service` points at and sets `*service` to null.
// Payloads not yet handed back are freed: call it after the window stopped handling
// results. Null: nothing happens.
PELORA_API void ReleaseUserlib(CPelora** service);
