#pragma once
// The pinned top message (TextFlow XML, UTF-8) as display markup in UTF-8: coloured spans and
// links. Empty, with a log line, when the message cannot be read.
#include <string>

std::string ParserPubTopMsg(const std::string& message);
