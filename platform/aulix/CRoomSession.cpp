/*
 * Runs one room connection on its own thread: Run loops over Connect, Serve and a growing pause
 * until Stop is called or the room ends the session. Student actions become JSON lines queued in
 * m_out under m_outMutex, and an eventfd wakes the room thread to send them. Received lines pass
 * through m_reader to HandleLine, which updates the video state and posts a payload to the window.
 * CPayloadPool owns that payload until EventDone hands it back.
 */
#include "CRoomSession.h"

#include "MemberRecord.h"

#include "CAulixLibrary.h"
#include "CEngineLog.h"
#include "CEventDecoder.h"
#include "CLocalAddress.h"
#include "CPayloadPool.h"
#include "ClassEvent.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using json = nlohmann::json;

constexpr auto kFirstRetry = std::chrono::milliseconds(200);
constexpr auto kLongestRetry = std::chrono::milliseconds(3000);
constexpr int kConnectTimeoutMs = 5000;

// Line breaks inside strings are escaped by dump, so the appended newline is the sole line end the
// room sees. The replace handler substitutes invalid UTF-8, where the default would throw.
std::string Line(const json& action) { return action.dump(-1, ' ', false, json::error_handler_t::replace) + "\n"; }

}  // namespace

// The eventfd is non-blocking so that Serve can drain it until read fails. The recorder's callback
// copies the window handle and does not depend on the session object.
CRoomSession::CRoomSession(CLoginValues login, CRoomAddress address, HWND window)
    : m_login(std::move(login)), m_address(std::move(address)), m_window(window),
      m_wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      m_recorder([window] { PostMessage(window, WM_VOICE_RECORDED, 0, 0); }) {}

CRoomSession::~CRoomSession() {
  Stop();
  if (m_wake >= 0)
    close(m_wake);
}

void CRoomSession::Start() { m_thread = std::thread(&CRoomSession::Run, this); }

// May be called again, as the destructor does: once the thread is joined, the joinable check
// returns early.
void CRoomSession::Stop() {
  m_recorder.Abandon();
  // Nothing plays once the class is left, even while the session object lives on.
  m_teacherVideo.SetWindow(0);
  m_studentVideo.SetWindow(0);
  if (!m_thread.joinable())
    return;
  // Queued before m_stop is set, because Serve leaves its loop on that flag and then writes what
  // is waiting. Outside the room Queue drops this line, hence the separate Wake below.
  Queue(Line({{"type", "logout"}}));
  m_stop = true;
  Wake();
  m_thread.join();
}

void CRoomSession::Wake() {
  std::uint64_t one = 1;
  // EAGAIN means the counter is full; the descriptor is then readable already and the wake-up is
  // not lost.
  if (write(m_wake, &one, sizeof one) < 0 && errno != EAGAIN)
    AULIX_WARN("CRoomSession::Wake", "eventfd write failed: %s", std::strerror(errno));
}

bool CRoomSession::WaitStop(std::chrono::milliseconds delay) {
  pollfd wake{m_wake, POLLIN, 0};
  poll(&wake, 1, static_cast<int>(delay.count()));
  // The flag decides, not the poll result: a wake-up can also shorten the pause without a stop.
  return m_stop;
}

void CRoomSession::Run() {
  auto retry = kFirstRetry;
  bool reportedLoss = false;
  while (!m_stop) {
    int fd = Connect();
    Outcome outcome = Outcome::Lost;
    if (fd >= 0) {
      AULIX_INFO("CRoomSession::Run", "connected to %s:%d, class %s", m_address.host.c_str(), m_address.port,
                 m_login.classId.c_str());
      outcome = Serve(fd);
      close(fd);
    }
    // Reads and clears the flag in one step; from here on Queue refuses actions until the room is
    // entered again.
    bool wasLoggedIn = m_loggedIn.exchange(false);
    if (outcome != Outcome::Lost)
      return;
    // Only a connection that got into the room resets the backoff. A server that accepts and then
    // drops us before that keeps the growing delay.
    if (wasLoggedIn) {
      retry = kFirstRetry;
      reportedLoss = false;
    }
    // One EV_CONNECTION_LOST per loss, however many attempts fail after it.
    if (!reportedLoss) {
      AULIX_WARN("CRoomSession::Run", "connection to the room lost, reconnecting");
      PostLocal(EV_CONNECTION_LOST);
      reportedLoss = true;
    }
    if (WaitStop(retry))
      return;
    // Pauses run 200, 400, 800, 1600 and then 3000 ms, since 3200 is capped.
    retry = std::min(retry * 2, kLongestRetry);
  }
}

// Returns a connected non-blocking socket, or -1. The resolved addresses are tried in order, each
// with its own timeout of 5000 ms.
int CRoomSession::Connect() {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string port = std::to_string(m_address.port);
  int status = getaddrinfo(m_address.host.c_str(), port.c_str(), &hints, &found);
  if (status != 0) {
    AULIX_WARN("CRoomSession::Connect", "cannot resolve %s: %s", m_address.host.c_str(), gai_strerror(status));
    return -1;
  }
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0 && !m_stop; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0)
      continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
      close(fd);
      fd = -1;
      continue;
    }
    // The wake descriptor is polled too, so Stop need not wait for the timeout. The socket then
    // has no events, the attempt is closed and the loop condition sees m_stop.
    pollfd fds[2] = {{fd, POLLOUT, 0}, {m_wake, POLLIN, 0}};
    int error = 0;
    socklen_t length = sizeof error;
    // A failed connect also makes the socket writable; SO_ERROR tells success from failure.
    if (poll(fds, 2, kConnectTimeoutMs) <= 0 || !(fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) ||
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd >= 0) {
    int on = 1;
    // Sends short action lines at once instead of holding them back to be merged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  return fd;
}

CRoomSession::Outcome CRoomSession::Serve(int fd) {
  {
    // Actions queued while disconnected were dropped; the login always goes first.
    std::lock_guard lock(m_outMutex);
    m_out.clear();
    // A line cut off by the old connection must not make the login start in its middle.
    m_outOffset = 0;
    m_out.push_back(LoginLine());
  }
  // Drops an unfinished line of the previous connection, which would otherwise be joined to the
  // first new one.
  m_reader.Reset();
  Outcome outcome = Outcome::Lost;
  while (!m_stop) {
    bool pending;
    {
      std::lock_guard lock(m_outMutex);
      pending = !m_out.empty();
    }
    // POLLOUT is requested only with output pending; an idle socket is nearly always writable and
    // would turn the loop into a busy one.
    pollfd fds[2] = {{fd, static_cast<short>(POLLIN | (pending ? POLLOUT : 0)), 0}, {m_wake, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR)
      return Outcome::Lost;
    if (fds[1].revents & POLLIN) {
      std::uint64_t count;
      // Resets the eventfd counter; left readable, it would make each following poll return at
      // once.
      while (read(m_wake, &count, sizeof count) > 0) {
      }
    }
    if ((fds[0].revents & POLLOUT) && !WriteSome(fd))
      return Outcome::Lost;
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !ReadSome(fd, outcome))
      return outcome;
  }
  WriteSome(fd);  // best effort: the goodbye line
  return Outcome::Stopped;
}

// Returning false ends Serve with the value in outcome. Zero bytes mean the room closed the
// connection, which counts as lost unless it had refused us.
bool CRoomSession::ReadSome(int fd, Outcome& outcome) {
  char buffer[65536];
  ssize_t got = recv(fd, buffer, sizeof buffer, 0);
  if (got < 0 && (errno == EAGAIN || errno == EINTR))
    return true;
  if (got <= 0) {
    outcome = m_refused ? Outcome::Ended : Outcome::Lost;
    return false;
  }
  m_reader.Feed(
      buffer, static_cast<size_t>(got), [&](std::string_view line) { HandleLine(line, outcome); },
      [] { AULIX_WARN("CRoomSession::ReadSome", "room line longer than %zu bytes, skipped", kMaxLine); });
  return !m_refused;
}

// Sends until the queue is empty or the socket takes no more. If 60 of 100 bytes are accepted,
// m_outOffset stays at 60 and the next POLLOUT continues there. False means a real send error.
bool CRoomSession::WriteSome(int fd) {
  std::lock_guard lock(m_outMutex);
  while (!m_out.empty()) {
    const std::string& line = m_out.front();
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE, which by default
    // ends the process.
    ssize_t sent = send(fd, line.data() + m_outOffset, line.size() - m_outOffset, MSG_NOSIGNAL);
    if (sent < 0)
      return errno == EAGAIN || errno == EINTR;
    m_outOffset += static_cast<size_t>(sent);
    if (m_outOffset < line.size())
      return true;
    m_out.pop_front();
    m_outOffset = 0;
  }
  return true;
}

void CRoomSession::HandleLine(std::string_view line, Outcome& outcome) {
  // After a refusal, further lines from the same received block are ignored.
  if (line.empty() || m_refused)
    return;
  auto decoded = CEventDecoder::Decode(line);
  if (!decoded.launch.empty()) {
    CAulixLibrary::Instance().HandLaunch(decoded.launch);
    return;
  }
  if (!decoded.event) {
    AULIX_WARN("CRoomSession::HandleLine", "ignored room line (%s): %.120s", decoded.error.c_str(),
               std::string(line).c_str());
    return;
  }
  int event = decoded.event->event;
  MsgPayload& payload = decoded.event->payload;
  if (event == EV_COMMAND && payload.i0 == 2)
    payload.s1 = CLocalAddress::First();  // the room sees only the address it is reached from
  if (event == EV_ROOM_ENTERED) {
    m_loggedIn = true;
    AULIX_INFO("CRoomSession::HandleLine", "room %s entered", m_login.classId.c_str());
  } else if ((event == EV_LOGIN_NOTICE && (payload.i0 == 0 || payload.i0 == 1) && !m_loggedIn) ||
             event == EV_REMOVED) {
    // The room turned us away: report it and do not knock again.
    AULIX_WARN("CRoomSession::HandleLine", "room ended the session, event %d: %s", event, payload.s0.c_str());
    // A login notice with i0 of 0 or 1 counts as refusal only before the room was entered,
    // EV_REMOVED at any time. The event is still posted below, so the window learns of it.
    m_refused = true;
    outcome = Outcome::Ended;
  }
  // Must precede Adopt and PostMessage: once posted, the window may hand the payload back and have
  // it freed.
  WatchTeacher(event, payload);
  MsgPayload* posted = CPayloadPool::Instance().Adopt(std::move(decoded.event));
  if (!PostMessage(m_window, WM_CLASS_COMMAND, static_cast<WPARAM>(event), reinterpret_cast<LPARAM>(posted))) {
    AULIX_WARN("CRoomSession::HandleLine", "window gone, event %d dropped", event);
    // No message arrived, so no EventDone will follow; the payload has to be freed here.
    CPayloadPool::Instance().Release(posted);
  }
}

// Posts an event made by the engine itself, with the same ownership path as a decoded one.
void CRoomSession::PostLocal(int event) {
  auto local = std::make_unique<CEventPayload>();
  local->event = event;
  MsgPayload* posted = CPayloadPool::Instance().Adopt(std::move(local));
  if (!PostMessage(m_window, WM_CLASS_COMMAND, static_cast<WPARAM>(event), reinterpret_cast<LPARAM>(posted)))
    CPayloadPool::Instance().Release(posted);
}

std::string CRoomSession::LoginLine() const {
  return Line({{"type", "login"},
               {"classId", m_login.classId},
               {"name", m_login.displayName},
               {"userId", m_login.userId},
               {"role", m_login.role},
               {"launch", m_login.launch},
               {"chat", m_login.chatAddress}});
}

// Called from the client's side, while the room thread does the sending. Outside the room the
// action is dropped, not kept for later, and the result is false. The login bypasses this check:
// Serve puts it into m_out directly.
bool CRoomSession::Queue(std::string line, bool onlyWhenLoggedIn) {
  if (onlyWhenLoggedIn && !m_loggedIn) {
    AULIX_WARN("CRoomSession::Queue", "not in the room, action dropped: %.60s", line.c_str());
    return false;
  }
  {
    std::lock_guard lock(m_outMutex);
    m_out.push_back(std::move(line));
  }
  // Called after the lock is released, so the woken thread can take m_outMutex straight away.
  Wake();
  return true;
}

void CRoomSession::EventDone(int event, MsgPayload* payload) {
  // The pool looks the address up, so an unknown or already returned payload is merely logged.
  if (!CPayloadPool::Instance().Release(payload))
    AULIX_WARN("CRoomSession::EventDone", "payload of event %d is not ours or was handed back before", event);
}

void CRoomSession::SendChat(const std::string& textFlow, int flags) {
  Queue(Line({{"type", "chat"}, {"text", textFlow}, {"flags", flags}}));
}

void CRoomSession::SetVideoWindow(const std::string& who, NativeWindow window) {
  AULIX_INFO("CRoomSession::SetVideoWindow", "%s video window %lu", who.c_str(), static_cast<unsigned long>(window));
  if (who == "tea")
    m_teacherVideo.SetWindow(window);
  else if (who == "stu")
    m_studentVideo.SetWindow(window);
  else
    AULIX_WARN("CRoomSession::SetVideoWindow", "no video \"%s\": window ignored", who.c_str());
}

bool CRoomSession::PlaceVideo(NativeWindow window, int x, int y, int width, int height) {
  return m_teacherVideo.Place(window, x, y, width, height);
}

void CRoomSession::WatchTeacher(int event, const MsgPayload& payload) {
  // Role "1" drives the teacher's video and "0" the student's; other roles are ignored. Someone
  // who left counts as having no camera.
  auto member = [this](const MemberRecord& record, bool present) {
    if (record.role == "1")
      m_teacherVideo.SetSender(present, present && record.cam);
    else if (record.role == "0")
      WatchStudent(record, present);
  };
  switch (event) {
    case EV_VIDEO_STREAM:
      if (payload.s0 == "tea")
        m_teacherVideo.SetStream(payload.s1, payload.i0 != 0);
      else if (payload.s0 == "stu")
        m_studentVideo.SetStream(payload.s1, payload.i0 != 0);
      else
        AULIX_WARN("CRoomSession::WatchTeacher", "stream of unknown video \"%s\" ignored", payload.s0.c_str());
      break;
    case EV_MEMBER_JOINED:
    case EV_MEMBER_LEFT:
      if (const auto* record = payload.Records<MemberRecord>())
        member(*record, event == EV_MEMBER_JOINED);
      break;
    case EV_MEMBER_LIST:
      // i0 is the number of records behind p; a null p skips the list.
      for (int i = 0; i < payload.i0 && payload.p; ++i)
        member(payload.Records<MemberRecord>()[i], true);
      break;
    case EV_MEMBER_FLAG:
      if (const auto* record = payload.Records<MemberRecord>(); record && payload.i0 == 1) {
        // Changes a copy, because the payload itself still goes to the window with the record as
        // received.
        MemberRecord changed = *record;
        changed.cam = payload.i1 != 0;
        member(changed, true);
      }
      break;
    default:
      break;
  }
}

void CRoomSession::WatchStudent(const MemberRecord& member, bool present) {
  // The student's own camera is not streamed back to him.
  if (member.userId == m_login.userId)
    return;
  if (present && member.cam) {
    // The latest student with a camera on takes the video. If A is followed by B, A leaving later
    // no longer matches the key and B stays shown.
    m_studentKey = member.key;
    m_studentVideo.SetSender(true, true);
  } else if (member.key == m_studentKey) {
    m_studentKey.clear();
    m_studentVideo.SetSender(false, false);
  }
}

void CRoomSession::SubmitAnswer(const std::string& type, const std::string& answer, const std::string& name) {
  Queue(Line({{"type", "answer"}, {"questionType", type}, {"answer", answer}, {"name", name}}));
}

bool CRoomSession::FetchPageShapes(const std::string& pageKey) {
  return Queue(Line({{"type", "fetchShapes"}, {"page", pageKey}}));
}

void CRoomSession::DiagnosticRequest(int code) { Queue(Line({{"type", "diagnostic"}, {"code", code}})); }

void CRoomSession::SetDocServers(const std::vector<DocServerRecord>& servers) {
  // Starts as an array, so an empty server list is sent as [] rather than null.
  json list = json::array();
  for (const auto& server : servers)
    list.push_back({{"host", server.host}, {"port", server.port}, {"rate", server.rate}});
  Queue(Line({{"type", "docServers"}, {"servers", list}}));
}

void CRoomSession::SetNetLine(int index, int automatic) {
  Queue(Line({{"type", "netLine"}, {"index", index}, {"automatic", automatic}}));
}

void CRoomSession::Praise(const std::string& teacherUserId) {
  Queue(Line({{"type", "praise"}, {"teacher", teacherUserId}}));
}

void CRoomSession::HandUp(bool raised) { Queue(Line({{"type", "hand"}, {"up", raised}})); }

void CRoomSession::AnswerInvitation(bool accepted, int) {
  Queue(Line({{"type", "invitation"}, {"accepted", accepted}}));
}

int CRoomSession::StartVoiceRecord(const std::string& microphone, const std::string& mp3Path) {
  return m_recorder.Start(microphone, mp3Path);
}

void CRoomSession::StopVoiceRecord() { m_recorder.Stop(); }
