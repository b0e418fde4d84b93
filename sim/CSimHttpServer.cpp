#include "CSimHttpServer.h"

#include "CPicture.h"
#include "CSimMedia.h"
#include "CStudentCamera.h"
#include "CTeacherCamera.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <iostream>

#include <sys/socket.h>

namespace {

using json = nlohmann::json;

void Png(httplib::Response& response, const CPicture& picture) {
  response.set_content(picture.EncodePng(), "image/png");
}

// A white square picture of that side, made once.
const std::string& Bomb(int side) {
  // Held during the drawing too, so two first requests for one side make the picture once. The
  // returned reference outlives the lock because map entries never move and a filled string is not
  // changed again.
  static std::mutex mutex;
  static std::map<int, std::string> made;
  std::lock_guard lock(mutex);
  auto& png = made[side];
  if (png.empty())
    png = CPicture::WhitePng(side, side);
  return png;
}

// Query value as seconds; 0 when absent or not a number.
double SecondsParam(const httplib::Request& request, const char* name) {
  // std::stod throws on text that is no number and on values out of range; both become 0, which
  // CameraVideo reads as "not set".
  try {
    return request.has_param(name) ? std::stod(request.get_param_value(name)) : 0.0;
  } catch (const std::exception&) {
    return 0.0;
  }
}

// A camera (the teacher's, or an interacting student's) as a multipart JPEG stream, until
// the client goes, the simulator stops, or "end" seconds passed; after "stall" seconds it
// sends nothing more but keeps the connection open, as a camera whose uplink froze, until
// "resume" seconds (if given).
// The seconds count from the first request for the same stream: a player that connects again
// (players do, after a silent spell) finds the camera where its timeline is, not restarted.
std::chrono::steady_clock::time_point StreamStart(const std::string& query) {
  static std::mutex lock;
  // emplace leaves an existing entry alone, so a request arriving 20 seconds after the first gets
  // the first one's start and begins at second 20. Entries last as long as the process: a fresh
  // timeline needs a query not used before.
  static std::map<std::string, std::chrono::steady_clock::time_point> starts;
  std::lock_guard guard(lock);
  return starts.emplace(query, std::chrono::steady_clock::now()).first->second;
}

// Cameras held by "/video/hold?label=...&on=1": their streams send nothing, connections kept
// open, until "on=0". A test freezes a camera exactly when it has seen its picture.
std::mutex heldLock;
// Guarded by heldLock. Holding goes by label, not by connection, so it freezes each stream with
// that label, the teacher's and a student's alike.
std::set<std::string> heldLabels;

// Takes the lock only for the lookup, so a slow client being written to never blocks HoldVideo.
bool IsHeld(const std::string& label) {
  std::lock_guard guard(heldLock);
  return heldLabels.count(label) > 0;
}

void HoldVideo(const httplib::Request& request, httplib::Response& response) {
  // The same default as in CameraVideo, so a hold without a label reaches a stream without one. An
  // absent "on", or one other than "1", releases.
  const std::string label = request.has_param("label") ? request.get_param_value("label") : "TEACHER";
  const bool on = request.has_param("on") && request.get_param_value("on") == "1";
  {
    std::lock_guard guard(heldLock);
    if (on)
      heldLabels.insert(label);
    else
      heldLabels.erase(label);
  }
  std::cerr << "lumora-sim: camera " << label << (on ? " held" : " released") << "\n";
  response.set_content("{}", "application/json");
}

using FrameDrawer = std::string (*)(const std::string& label, std::chrono::milliseconds elapsed);

// Only sets up the answer and returns; the library then calls the provider again and again. Each
// call sends at most one frame and sleeps for one frame's time.
void CameraVideo(const httplib::Request& request, httplib::Response& response, const std::atomic<bool>& stopping,
                 FrameDrawer draw) {
  const double endAfter = SecondsParam(request, "end"), stallAfter = SecondsParam(request, "stall");
  const double resumeAfter = SecondsParam(request, "resume");
  const std::string label = request.has_param("label") ? request.get_param_value("label") : "TEACHER";
  std::string query;
  // The parameters come sorted by name, so "?label=A&end=5" and "?end=5&label=A" share one
  // timeline. The path added below keeps the teacher's and a student's stream apart when their
  // parameters are equal.
  for (const auto& [name, value] : request.params)
    query += name + "=" + value + "&";
  query += request.path;
  const auto start = StreamStart(query);
  // A live stream has no parts to ask for: players that send "Range: bytes=0-" get the
  // whole stream, not a partial answer they would refuse.
  response.status = 200;
  // The provider runs after this method has returned, hence the copies of the label, start and
  // times. Only the stop flag is a reference, as its changes must be seen; it has to outlive the
  // stream. Both cameras use CTeacherCamera's boundary because both have their frames wrapped by
  // its Part.
  response.set_chunked_content_provider(
      std::string("multipart/x-mixed-replace; boundary=") + CTeacherCamera::kBoundary,
      [=, &stopping](size_t, httplib::DataSink& sink) {
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        double seconds = elapsed.count() / 1000.0;
        if (stopping || (endAfter > 0 && seconds >= endAfter)) {
          // Ends the body properly; returning false instead would make the library treat the
          // stream as broken off.
          sink.done();
          return true;
        }
        // With stall=5 and resume=8 nothing is sent from second 5 up to second 8. With resume=3
        // the resume is not later than the stall, so it is ignored and the stream stays frozen.
        // After a resume the frames show the current time, not the moment of the freeze.
        bool frozen = stallAfter > 0 && seconds >= stallAfter && !(resumeAfter > stallAfter && seconds >= resumeAfter);
        if (!frozen && !IsHeld(label)) {
          std::string part = CTeacherCamera::Part(draw(label, elapsed));
          if (!sink.write(part.data(), part.size()))
            return false;
        }
        // Runs for a frozen camera too, so the provider does not spin and still notices a stop
        // within about a frame. As a frozen stream writes nothing, is_writable is then what finds
        // out that the client has gone.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 / CTeacherCamera::kFramesPerSecond));
        return sink.is_writable();
      });
}

void BadRequest(httplib::Response& response, const std::string& why) {
  response.status = 400;
  response.set_content(json{{"status", 400}, {"message", why}}.dump(), "application/json");
}

CPicture PagePicture(const std::string& doc, int page, bool thumbnail) {
  static const std::uint32_t tints[] = {0x2F8CFD, 0x35B37E, 0xF5A623, 0xD0021B, 0x9013FE};
  // `doc` must start with digits or std::stoi throws; the route passes exactly four. Adding the
  // page gives neighbouring pages different colours: doc "0012", page 3 is 15 % 5 = 0, the first
  // tint.
  std::uint32_t tint = tints[(std::stoi(doc) + page) % 5];
  // The layout is in units of a 160 x 120 page, so the thumbnail is the same picture as the 800 x
  // 600 page at a fifth of the size.
  int scale = thumbnail ? 1 : 5;
  CPicture picture(160 * scale, 120 * scale, 0xFFFFFF);
  picture.FillRect(0, 0, picture.Width(), 16 * scale, tint);
  picture.DrawText(6 * scale, 4 * scale, "DOC " + doc, scale, 0xFFFFFF);
  char number[16];
  std::snprintf(number, sizeof number, "%d", page);
  picture.DrawText(40 * scale, 45 * scale, number, 4 * scale, tint);
  picture.FillRect(10 * scale, 100 * scale, 140 * scale, 2 * scale, 0xCCCCCC);
  return picture;
}

CPicture Face(const std::string& name) {
  // The mask touches only the low six bits of green and blue. Red stays 0xFF, green falls in 0xC0
  // to 0xFF and blue in 0x00 to 0x3F, so names differ in shade but each face stays yellowish.
  std::uint32_t tint = 0xFFC83D ^ (static_cast<std::uint32_t>(std::hash<std::string>()(name)) & 0x003F3F);
  CPicture picture(24, 24, 0xFFFFFF);
  picture.FillCircle(12, 12, 11, tint);
  picture.FillCircle(8, 9, 2, 0x333333);
  picture.FillCircle(16, 9, 2, 0x333333);
  picture.FillRect(7, 16, 10, 2, 0x333333);
  return picture;
}

CPicture Portrait(std::uint32_t tint, const std::string& label) {
  CPicture picture(120, 120, 0xEEF3F8);
  picture.FillCircle(60, 45, 25, tint);
  picture.FillRect(25, 78, 70, 42, tint);
  picture.DrawText(6, 6, label, 2, 0x666666);
  return picture;
}

// The voice upload's body is multipart even when the request calls it audio/mp3; the
// first line names the boundary.
std::string FilePart(const std::string& body) {
  size_t lineEnd = body.find("\r\n");
  if (body.rfind("--", 0) != 0 || lineEnd == std::string::npos)
    return {};
  // Later delimiters follow a line break that is not part of the content. With a first line
  // "--abc" the search is for "\r\n--abc", which cuts that break off and also finds the closing
  // "\r\n--abc--".
  std::string boundary = "\r\n" + body.substr(0, lineEnd);
  for (size_t start = 0; start != std::string::npos;) {
    // In the first round the headers still include the boundary line, which does no harm as they
    // are only searched for the field name. After the closing delimiter no blank line follows, so
    // a body without a "file" part ends here with an empty result.
    size_t headersEnd = body.find("\r\n\r\n", start);
    if (headersEnd == std::string::npos)
      return {};
    std::string headers = body.substr(start, headersEnd - start);
    size_t contentStart = headersEnd + 4;
    size_t next = body.find(boundary, contentStart);
    if (next == std::string::npos)
      return {};
    if (headers.find("name=\"file\"") != std::string::npos)
      return body.substr(contentStart, next - contentStart);
    start = next + boundary.size();
  }
  return {};
}

}  // namespace

CSimHttpServer::CSimHttpServer(const CScenario& scenario, CActionRecorder& recorder, std::filesystem::path uploadDir)
    : m_scenario(scenario), m_recorder(recorder), m_uploadDir(std::move(uploadDir)) {}

// Handlers use this object's members, so the server thread has to be joined before they are
// destroyed.
CSimHttpServer::~CSimHttpServer() { Stop(); }

bool CSimHttpServer::Listen(int port, std::string& error) {
  // The HTTP library listens with a backlog of 5: a burst of students (or of attackers)
  // would have the kernel drop handshakes and each connect wait a second or more for its
  // retry. Listening again on the same socket widens the backlog.
  int listener = -1;
  // Called by the library with the new socket while it binds. Setting a callback replaces the
  // default one, so the default options are applied by hand.
  m_server.set_socket_options([&listener](int fd) {
    httplib::default_socket_options(fd);
    listener = fd;
  });
  // Port 0 takes a free port chosen by the system. Both ways of binding give the real port or a
  // value below 1, so one check covers them.
  m_port = port == 0 ? m_server.bind_to_any_port("127.0.0.1") : (m_server.bind_to_port("127.0.0.1", port) ? port : -1);
  // The callback refers to a local variable, so it must be gone before Listen returns.
  m_server.set_socket_options(httplib::default_socket_options);
  if (m_port <= 0) {
    error = "cannot bind the HTTP port";
    return false;
  }
  if (listener >= 0)
    ::listen(listener, SOMAXCONN);
  return true;
}

void CSimHttpServer::Start() {
  // Routes go in before the thread starts, because the workers read the route tables without a
  // lock.
  RegisterRoutes();
  m_thread = std::thread([this] { m_server.listen_after_bind(); });
  // Stop() only reaches a server that already runs.
  while (!m_server.is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void CSimHttpServer::Stop() {
  {
    // The flag changes under the mutex SpeedTest waits with; otherwise the wake-up could fall
    // between its check and its sleep and be lost, and join would wait out the whole delay.
    std::lock_guard lock(m_stopMutex);
    m_stopping = true;
  }
  m_stopWake.notify_all();
  m_server.stop();
  // False on a second call or when Start never ran, so an explicit Stop followed by the destructor
  // is fine.
  if (m_thread.joinable())
    m_thread.join();
}

// The patterns also check the input: the numbers handlers parse are digits of limited length, and
// names are limited to letters, digits, "_" and "-" where they end up in a picture.
void CSimHttpServer::RegisterRoutes() {
  // 64 MiB; the library refuses a larger body before a handler sees it.
  m_server.set_payload_max_length(64 << 20);
  m_server.set_exception_handler([](const auto&, auto& response, std::exception_ptr) {
    BadRequest(response, "request could not be handled");
  });
  m_server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    if (response.status >= 400)
      std::fprintf(stderr, "lumora-sim: %s %s -> %d\n", request.method.c_str(), request.path.c_str(), response.status);
  });

  m_server.Get("/set/set.xml", [this](const auto&, auto& response) {
    std::string chat = m_scenario.Class().value("chat", "1");
    response.set_content("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config>\n  <chat>" + chat + "</chat>\n</config>\n",
                         "application/xml");
  });
  m_server.Get(R"(/docs/(\d{4})/(s/)?(\d{4})\.png)", [](const auto& request, auto& response) {
    // "/docs/0012/s/0003.png" is document "0012", page 3, as a thumbnail; without "s/" the second
    // group is empty and the full size is drawn.
    int page = std::stoi(request.matches[3]);
    Png(response, PagePicture(request.matches[1], page, request.matches[2].length() > 0));
  });
  // Pages no client may take whole: a picture far larger than any screen (a few megabytes
  // on the wire) and an answer that never ends.
  m_server.Get(R"(/hostile/bomb(\d{1,5})/(s/)?\d{4}\.png)", [](const auto& request, auto& response) {
    // Five digits allow up to 99999, so the side is cut to 30000, and 0 becomes 1.
    response.set_content(Bomb(std::clamp(std::stoi(request.matches[1]), 1, 30000)), "image/png");
  });
  m_server.Get(R"(/hostile/endless/(s/)?\d{4}\.png)", [this](const auto&, auto& response) {
    response.set_chunked_content_provider("image/png", [this](size_t offset, httplib::DataSink& sink) {
      // Only the first 64 KiB piece opens with the PNG signature, so the answer passes for a
      // picture; the rest is zeros. done() is never called: it ends only when the client goes or
      // the simulator stops.
      std::string piece(1 << 16, '\0');
      if (offset == 0)
        piece.replace(0, 8, "\x89PNG\r\n\x1a\n", 8);
      return !m_stopping && sink.write(piece.data(), piece.size());
    });
  });
  m_server.Get(R"(/liveclass/teacher/assets/images/chat/([A-Za-z0-9_-]{1,40})\.png)",
               [](const auto& request, auto& response) { Png(response, Face(request.matches[1])); });
  m_server.Get("/pictures/teacher.png", [](const auto&, auto& response) { Png(response, Portrait(0x2F8CFD, "TEACHER")); });
  m_server.Get("/pictures/avatar.png", [](const auto&, auto& response) { Png(response, Portrait(0x35B37E, "ME")); });
  m_server.Get("/pictures/gift.png", [](const auto&, auto& response) { Png(response, Face("gift")); });
  m_server.Get(R"(/pictures/class/([A-Za-z0-9_-]{1,40})\.png)", [](const auto& request, auto& response) {
    Png(response, Portrait(0xF5A623, request.matches[1]));
  });
  m_server.Get("/help/help-mirova.html", [](const auto&, auto& response) {
    response.set_content("<!DOCTYPE html><html lang=\"zh\"><head><meta charset=\"utf-8\"><title>帮助</title></head>"
                         "<body><h1>帮助中心</h1><p>这是课堂模拟器的帮助页。</p></body></html>",
                         "text/html; charset=utf-8");
  });
  m_server.Get(R"(/music/([A-Za-z0-9_-]{1,40})\.wav)", [this](const auto& request, auto& response) {
    RecordFetch(request);
    response.set_content(CSimMedia::ToneWav(440, 5), "audio/wav");
  });
  m_server.Get("/video/hold", [](const auto& request, auto& response) { HoldVideo(request, response); });
  m_server.Get("/video/teacher.mjpg", [this](const auto& request, auto& response) {
    CameraVideo(request, response, m_stopping, &CTeacherCamera::Frame);
  });
  m_server.Get("/video/student.mjpg", [this](const auto& request, auto& response) {
    CameraVideo(request, response, m_stopping, &CStudentCamera::Frame);
  });
  m_server.Get(R"(/voice/(\d{1,2})/[A-Za-z0-9_-]{1,40}\.wav)", [this](const auto& request, auto& response) {
    RecordFetch(request);
    // "/voice/07/a.wav" lasts 7 seconds, "00" becomes 1 and "99" becomes 60.
    int seconds = std::clamp(std::stoi(request.matches[1].str()), 1, 60);
    response.set_content(CSimMedia::ToneWav(660, seconds), "audio/wav");
  });
  m_server.Get("/test.ashx", [this](const auto& q, auto& r) { SpeedTest(q, r); });
  m_server.Post("/upload", [this](const auto& q, auto& r) { Upload(q, r); });
  m_server.Get(R"(/clips/([^/]+))", [this](const auto& q, auto& r) { Clip(q, r); });
  m_server.Post("/upload.php", [this](const auto& q, auto& r) { UploadLog(q, r); });
  // The name in the path is not used here or in the next route. Both read "latest" with the same
  // default, so the version announced and the version described agree.
  m_server.Get(R"(/version/([A-Za-z0-9_-]{1,40}))", [this](const auto&, auto& response) {
    const json& update = m_scenario.Update();
    response.set_content(json{{"latest-version", update.value("latest", "1.0.0")},
                              {"minimum-required", update.value("minimum", "1.0.0")}}
                             .dump(),
                         "application/json");
  });
  m_server.Get(R"(/latest/([A-Za-z0-9_-]{1,40}))", [this](const auto&, auto& response) {
    const json& update = m_scenario.Update();
    response.set_content(
        json{{"version", update.value("latest", "1.0.0")}, {"files", update.value("files", json::array())}}.dump(),
        "application/json");
  });
  // Kept in a member so that the service lives on after this method, while the server goes on
  // using the routes it adds.
  m_accounts = std::make_unique<CAccountService>(m_scenario.Accounts(), m_scenario.Schedule(), m_scenario.ClassId(),
                                                 Base(), m_recorder, m_inRoom);
  m_accounts->Register(m_server);
}

void CSimHttpServer::SpeedTest(const httplib::Request& request, httplib::Response& response) {
  constexpr long kLargest = 10 << 20;
  // Stays -1 when "Size" is missing or no number, so the range check below refuses those cases as
  // well.
  long size = -1;
  try {
    size = std::stol(request.get_param_value("Size"));
  } catch (const std::exception&) {
  }
  if (size < 0 || size > kLargest)
    return BadRequest(response, "Size must be 0 to 10485760");
  std::unique_lock lock(m_stopMutex);
  // Waiting gives up the mutex, so tests running side by side do not add up their delays. Stop
  // ends the wait early, and a delay of 0 answers at once.
  m_stopWake.wait_for(lock, std::chrono::milliseconds(m_speedTestDelay.load()), [this] { return m_stopping.load(); });
  response.set_content(std::string(static_cast<size_t>(size), 'x'), "application/octet-stream");
}

std::string CSimHttpServer::Store(const std::string& content, const std::string& prefix, const std::string& extension) {
  // Clips and logs share one counter: a clip stored first is "clip-1.mp3" and a log after it
  // "log-2.zip".
  std::string name = prefix + std::to_string(++m_uploads) + extension;
  std::ofstream out(m_uploadDir / name, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // An empty name tells the caller that the file could not be opened or written, for example
  // because the directory does not exist; it is not created here.
  return out.good() ? name : std::string();
}

void CSimHttpServer::RecordFetch(const httplib::Request& request) {
  // Starts as an object so that a request without parameters is recorded as {} and not null. Of a
  // repeated parameter only the last value is kept.
  json query = json::object();
  for (const auto& [name, value] : request.params)
    query[name] = value;
  m_recorder.Record("", {{"type", "fetch"}, {"path", request.path}, {"query", query}});
}

void CSimHttpServer::Upload(const httplib::Request& request, httplib::Response& response) {
  // The library splits the body only when the request declares it multipart; otherwise the raw
  // body goes through FilePart. An empty file and a missing one look the same from here on.
  std::string content = request.has_file("file") ? request.get_file_value("file").content : FilePart(request.body);
  if (content.empty())
    return BadRequest(response, "no file part");
  // The stored name is ours: nothing in the request can steer where the file goes.
  std::string name = Store(content, "clip-", ".mp3");
  if (name.empty()) {
    response.set_content(json{{"status", 500}}.dump(), "application/json");
    return;
  }
  m_recorder.Record("", {{"type", "voiceUpload"}, {"p", request.get_param_value("p")}, {"bytes", content.size()},
                         {"clip", name}});
  response.set_content(
      json{{"status", 200}, {"bucket", "127.0.0.1:" + std::to_string(m_port)}, {"path", "/clips/" + name}}.dump(),
      "application/json");
}

void CSimHttpServer::Clip(const httplib::Request& request, httplib::Response& response) {
  // Accepts just the names Store gives to clips. Logs lie in the same directory but do not match,
  // and without a slash the name cannot lead out of it.
  static const std::regex safe(R"(clip-\d{1,9}\.mp3)");
  std::string name = request.matches[1];
  if (!std::regex_match(name, safe))
    return BadRequest(response, "bad clip name");
  std::ifstream in(m_uploadDir / name, std::ios::binary);
  if (!in) {
    response.status = 404;
    return;
  }
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  response.set_content(content, "audio/mpeg");
}

void CSimHttpServer::UploadLog(const httplib::Request& request, httplib::Response& response) {
  std::string content = request.has_file("file") ? request.get_file_value("file").content : FilePart(request.body);
  if (content.empty())
    return BadRequest(response, "no file part");
  std::string name = Store(content, "log-", ".zip");
  // The stored name is recorded, not sent back: the client gets a plain "ok", and the file can be
  // found by that name in the upload directory.
  m_recorder.Record("", {{"type", "logUpload"}, {"bytes", content.size()}, {"stored", name}});
  response.set_content("ok", "text/plain");
}
