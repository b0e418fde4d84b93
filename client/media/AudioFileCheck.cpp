#include "AudioFileCheck.h"

#include <cstring>
#include <fstream>

bool LooksLikeAudioFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[12] = {};
  if (!in.read(reinterpret_cast<char*>(head), sizeof head))
    return false;
  if (std::memcmp(head, "ID3", 3) == 0 || std::memcmp(head, "OggS", 4) == 0 || std::memcmp(head, "fLaC", 4) == 0)
    return true;
  if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
    return true;
  // An MPEG audio frame header: eleven set sync bits, then a valid layer.
  return head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && (head[1] & 0x06) != 0;
}
