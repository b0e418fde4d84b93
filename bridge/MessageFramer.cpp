/*
 * Splits each read at its form feeds; an unfinished piece and the skipping of an overlong one
 * carry over to the next call.
 */
#include "MessageFramer.h"

#include <utility>

namespace {
constexpr char kFormFeed = '\f';
}

void MessageFramer::Feed(const QByteArray& bytes, const PieceSink& onPiece, const DropSink& onDrop) {
  int start = 0;
  while (start < bytes.size()) {
    const int formFeed = bytes.indexOf(kFormFeed, start);
    const int end = formFeed < 0 ? bytes.size() : formFeed;
    // Tested before appending, so the buffer stays within kMaxPiece; exactly that length passes.
    if (!m_skipping && m_pending.size() + (end - start) > kMaxPiece) {
      m_pending.clear();
      m_skipping = true;
      onDrop();
    }
    if (!m_skipping)
      m_pending.append(bytes.constData() + start, end - start);
    if (formFeed < 0)
      return;
    if (!m_skipping)
      onPiece(std::exchange(m_pending, QByteArray()));
    m_skipping = false;
    start = formFeed + 1;
  }
}
