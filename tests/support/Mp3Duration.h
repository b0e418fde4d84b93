#pragma once
// How long an MPEG audio layer III stream plays, counted from its frame headers.
#include <string>

namespace testsupport {

// Seconds of sound in `bytes` (an ID3v2 tag and a Xing/Info frame are skipped); -1 when it
// holds no layer III frame.
double Mp3Duration(const std::string& bytes);

}  // namespace testsupport
