#pragma once
// Cuts a byte stream into form-feed terminated pieces. A piece may arrive over any number of
// reads and several pieces may share one read; bytes after the last form feed wait for the next
// read. A piece longer than kMaxPiece is dropped as soon as it passes the limit, and everything
// up to its form feed is skipped, so its tail is never taken for a message of its own.
#include <QByteArray>

#include <functional>

class MessageFramer {
public:
  static constexpr int kMaxPiece = 1 << 20;

  using PieceSink = std::function<void(const QByteArray& piece)>;
  using DropSink = std::function<void()>;

  // Calls onPiece for every piece that `bytes` completes, in order (without its form feed),
  // and onDrop once for every piece that passes the limit.
  void Feed(const QByteArray& bytes, const PieceSink& onPiece, const DropSink& onDrop);

private:
  QByteArray m_pending;
  bool m_skipping = false;
};
