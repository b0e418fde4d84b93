#pragma once
// The limits every transfer of the client runs under: a server that does not accept the
// connection in time, or accepts and then stops sending, must not hold a worker thread
// (and with it the program's exit) for ever.
#include <curl/curl.h>

// 10 s to connect; then less than 1 KiB a second for DownloadTestOptions::lowSpeedSeconds
// (30 s) ends the transfer with CURLE_OPERATION_TIMEDOUT, as WinHTTP gives up.
// Sets SetTestRoute as well.
void SetStallLimits(CURL* curl);
// DownloadTestOptions::connectTo, when set: no name is looked up and no other host is
// reached, so addresses that a fuzzer makes up fail at once instead of after a time-out.
void SetTestRoute(CURL* curl);
