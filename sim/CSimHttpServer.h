#pragma once
// The simulator's web side on 127.0.0.1: class control file, document pages and
// thumbnails, chat pictures, voice upload and clips, speed test, update server, log
// upload, account service, pictures, class music and the help page.
#include "CAccountService.h"
#include "CActionRecorder.h"
#include "CScenario.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CSimHttpServer {
public:
  CSimHttpServer(const CScenario& scenario, CActionRecorder& recorder, std::filesystem::path uploadDir);
  ~CSimHttpServer();

  // Who counts as in the room, for attendance reports of students who came by a launch
  // link and never logged in to the account service. Before Listen.
  void SetRoomCheck(std::function<bool(const std::string& userId)> inRoom) { m_inRoom = std::move(inRoom); }
  bool Listen(int port, std::string& error);
  int Port() const { return m_port; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
  // Registers the routes (the account service needs Base()) and serves on a thread.
  void Start();
  void Stop();
  // From now on the speed test answers `delay` late, as a slow document server does.
  void SlowSpeedTest(std::chrono::milliseconds delay) { m_speedTestDelay = delay.count(); }

private:
  void RegisterRoutes();
  // Records a class music or voice clip fetch with its query parameters.
  void RecordFetch(const httplib::Request& request);
  void Upload(const httplib::Request& request, httplib::Response& response);
  void UploadLog(const httplib::Request& request, httplib::Response& response);
  void SpeedTest(const httplib::Request& request, httplib::Response& response);
  void Clip(const httplib::Request& request, httplib::Response& response);
  // Stores an uploaded body under a name of our own making; "" on failure.
  std::string Store(const std::string& content, const std::string& prefix, const std::string& extension);

  const CScenario& m_scenario;
  CActionRecorder& m_recorder;
  const std::filesystem::path m_uploadDir;
  httplib::Server m_server;
  std::unique_ptr<CAccountService> m_accounts;
  std::function<bool(const std::string&)> m_inRoom;
  std::atomic<int> m_uploads{0};
  std::atomic<bool> m_stopping{false};  // ends the teacher's video streams and speed test delays
  std::atomic<long long> m_speedTestDelay{0};  // milliseconds
  std::mutex m_stopMutex;
  std::condition_variable m_stopWake;
  int m_port = 0;
  std::thread m_thread;
};
