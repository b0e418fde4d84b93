#pragma once
// The limits every transfer of the client runs under: a server that does not accept the
// connection in time, or accepts and then stops sending, must not hold a worker thread
// (and with it the program's exit) for ever.
#include <curl/curl.h>

// Connect time-out and low-speed limit as WinHTTP has them (10 s to connect, under one
// byte a second for the stall limit of DownloadTestOptions, 30 s).
void SetStallLimits(CURL* curl);
