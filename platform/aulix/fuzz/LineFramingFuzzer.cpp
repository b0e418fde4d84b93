// libFuzzer target: the room's byte stream cut into lines. The input's first two bytes pick
// a line cap and how the stream arrives in pieces; CLineReader must give exactly the lines
// a plain split gives (a "\r" before "\n" dropped), skip every line longer than the cap
// and report each such line once. The same stream then reaches the engine's own reading
// path (CRoomSession::ReadSome over a socket), with an odd first byte after a line longer
// than the engine takes.
#include "CLineReader.h"
#include "CRoomSession.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

struct CRoomSessionProbe {
  // Feeds the parts one after the other to the session as the room would, each in sends of
  // at most `piece` bytes.
  static void Read(CRoomSession& session, std::initializer_list<std::string_view> parts, size_t piece) {
    session.m_reader.Reset();
    session.m_refused = false;
    session.m_loggedIn = false;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
      __builtin_trap();
    CRoomSession::Outcome outcome = CRoomSession::Outcome::Lost;
    bool reading = true;  // until the session gives the connection up
    for (std::string_view stream : parts)
      for (size_t at = 0; reading && at < stream.size(); at += piece) {
        std::string_view part = stream.substr(at, piece);
        if (send(fds[1], part.data(), part.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(part.size()))
          __builtin_trap();
        while (reading && ReadableBytes(fds[0]) > 0)
          reading = session.ReadSome(fds[0], outcome);
      }
    close(fds[1]);
    // The end of the stream ends the connection; nothing comes after it.
    while (reading)
      reading = session.ReadSome(fds[0], outcome);
    close(fds[0]);
  }

private:
  static int ReadableBytes(int fd) {
    char probe;
    return static_cast<int>(recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT));
  }
};

namespace {

struct Framed {
  std::vector<std::string> lines;
  size_t overlong = 0;
};

// What any correct framing gives: complete lines up to the cap, one report per longer line
// (the unfinished last one included once it has outgrown the cap).
Framed Expected(std::string_view stream, size_t cap) {
  Framed framed;
  for (;;) {
    size_t end = stream.find('\n');
    std::string_view line = stream.substr(0, end);
    if (line.size() > cap)
      ++framed.overlong;
    else if (end != std::string_view::npos)
      framed.lines.emplace_back(!line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
    if (end == std::string_view::npos)
      return framed;
    stream.remove_prefix(end + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 2)
    return 0;
  const size_t cap = bytes[0] % 64;
  const size_t piece = 1 + bytes[1] % 97;
  std::string_view stream(reinterpret_cast<const char*>(bytes) + 2, size - 2);

  CLineReader reader(cap);
  Framed got;
  for (size_t at = 0; at < stream.size(); at += piece)
    reader.Feed(stream.data() + at, std::min(piece, stream.size() - at),
                [&](std::string_view line) { got.lines.emplace_back(line); }, [&] { ++got.overlong; });
  Framed expected = Expected(stream, cap);
  if (got.lines != expected.lines || got.overlong != expected.overlong)
    __builtin_trap();

  static CRoomSession session(CLoginValues{}, CRoomAddress{"127.0.0.1", 9}, nullptr);
  // Made once: building a megabyte for every other input took most of the target's time.
  static const std::string overlong(CRoomSession::kMaxLine + 1, 'x');
  CRoomSessionProbe::Read(session, {bytes[0] & 1 ? std::string_view(overlong) : std::string_view(), stream}, piece * 997);
  return 0;
}
