#pragma once
// A stream library for the tests: it runs its own libvlc list player over the given files,
// looping, and publishes its engine objects through the callback it receives from
// "SetStreamListen". The extra exports let a test drive it.
#include "Cinevo.h"

extern "C" {
// Starts looping playback of the files and publishes the handles (when a callback is set).
// Returns false when libvlc refuses; a running playback is stopped first.
typedef bool (*TestStreamStartFn)(const char* const* paths, int count);
// Publishes null, then stops and releases the playback. Harmless when nothing runs.
typedef void (*TestStreamStopFn)();
// Items in the list; -1 when nothing runs.
typedef int (*TestStreamCountFn)();
// The MRL of item `index` into `buffer`; false when there is no such item or it does not fit.
typedef bool (*TestStreamItemMrlFn)(int index, char* buffer, int size);
}
