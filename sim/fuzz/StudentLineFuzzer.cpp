// libFuzzer target: any bytes a student sends the room, line by line, on a connection
// without a socket.
#include "CActionRecorder.h"
#include "CRoomServer.h"
#include "CRoomState.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  CRoomState state;
  CActionRecorder recorder;
  CRoomServer room(state, recorder, {});
  CRoomServer::Client student;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    room.HandleLine(student, text.substr(start, end - start));
  room.HandleLine(student, text.substr(start));
  return 0;
}
