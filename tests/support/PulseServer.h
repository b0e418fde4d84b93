#pragma once
// Makes sure a PulseAudio server with a null sink is reachable for media tests. When the
// user's own server answers, it is used; otherwise a private server is started for the
// life of the test process and PULSE_SERVER points at it (children inherit it).
#include <string>

namespace testsupport {

// Returns an empty string when a server is reachable, else why none could be started.
std::string EnsurePulseServer();

}  // namespace testsupport
