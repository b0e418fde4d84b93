#pragma once
// Plain types shared by the engine's exports and its room session object.
#include <cstdint>

// A native window the engine may draw video into: an X11 window id, 0 for none.
using NativeWindow = std::uintptr_t;

// Log levels the engine reports with.
constexpr int kAulixLogInfo = 1;
constexpr int kAulixLogWarning = 2;
constexpr int kAulixLogError = 3;

// The host's log function. `level` is one of the levels above, `tag` names the reporting
// function ("Class::Method"), `text` is one finished UTF-8 line without a line end.
// Called from any engine thread, also concurrently; must not call back into the engine.
using AulixLogCallback = void (*)(int level, const char* tag, const char* text);

// The host's launch-string entry point. The engine may hand it a later launch string
// (UTF-8) from any of its threads; the return value tells whether the host accepted it.
using WebParamCallback = bool (*)(const char* launch);
