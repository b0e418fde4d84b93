#pragma once
// Whether a file holds a picture the toolkit can draw: the picture cache's own decoder
// reads it whole. Safe on any thread; the downloader asks from its worker.
#include <string>

bool IsDecodablePicture(const std::string& path);
// The same for a picture held in memory.
bool IsDecodablePictureBytes(const std::string& bytes);
