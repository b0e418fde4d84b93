#pragma once
// Whether a downloaded file starts like audio libvlc can play (MP3 with or without an ID3
// tag, WAV, Ogg, FLAC), so an error page saved under a clip's name is never played.
#include <string>

bool LooksLikeAudioFile(const std::string& path);
