// Feeds arbitrary bytes, cut into reads at arbitrary points, and checks what comes out: pieces
// hold no form feed, never pass the limit, and without a drop they are exactly the input's
// complete pieces.
#include "MessageFramer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const size_t cut = data[0];  // read length; 0 means the whole rest in one read
  const QByteArray input(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
  MessageFramer framer;
  QByteArray joined;
  int dropped = 0;
  for (int at = 0; at < input.size();) {
    const int length = cut ? static_cast<int>(cut) : input.size();
    framer.Feed(
        input.mid(at, length),
        [&](const QByteArray& piece) {
          if (piece.contains('\f') || piece.size() > MessageFramer::kMaxPiece)
            std::abort();
          joined += piece + '\f';
        },
        [&] { ++dropped; });
    at += length;
  }
  if (!dropped && joined != input.left(input.lastIndexOf('\f') + 1))
    std::abort();
  return 0;
}
