#pragma once
// Where the measured document servers go: to the room session of the session data, when
// there is one. The session data passes this to StartDocServerTest.
#include "DocServerRecord.h"

#include <vector>

void HandDocServersToRoom(const std::vector<DocServerRecord>& servers);
