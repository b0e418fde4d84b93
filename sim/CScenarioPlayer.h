#pragma once
// Plays the teacher's timeline: from the first student's entry, each step runs at its
// time and becomes room events (shapes stroke by stroke, pointer moves, chat, ...).
#include "CRoomServer.h"
#include "CScenario.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CScenarioPlayer {
public:
  using json = nlohmann::json;

  // `httpBase` is "http://127.0.0.1:<port>", the simulator's own web address.
  // `speed` > 1 plays the timeline faster (tests, quick looks at a long scenario).
  CScenarioPlayer(const CScenario& scenario, CRoomServer& room, CRoomState& state, std::string httpBase,
                  double speed = 1.0);
  ~CScenarioPlayer();

  // Starts the timeline once; later calls do nothing.
  void Begin();
  void Stop();

  // Who slows the document server's speed test down (a `docServers` step's "slow").
  void OnSlowDocServer(std::function<void(std::chrono::milliseconds)> slow) { m_slowDocServer = std::move(slow); }

  // Plays one step at once, whatever its time (the timeline; the scenario fuzzer).
  void Play(const json& step);

  // The TextFlow XML of a chat text, with emoticon pictures named by "[name]".
  static std::string TextFlow(const std::string& text, const std::string& pictureBase);

private:
  void Run();
  bool WaitFor(std::chrono::steady_clock::time_point when);
  bool Pause(double seconds);
  json Member(const json& step, const char* key);
  json DocRecord(const json& doc) const;
  void Draw(const json& step);
  void DrawBurst(const json& step);
  void MovePointer(const json& step);
  void Chat(const json& step);
  // Event 27: the camera of `who` ("tea" or "stu") streams from `path`, its picture labelled.
  void Camera(const json& step, const char* who, const char* path, const char* label);
  // A voice message: a tone of `seconds` served by the simulator.
  void Voice(const json& step);
  // "?" and the step's `query`, for media addresses that carry one; empty without.
  static std::string Query(const json& step);

  const CScenario& m_scenario;
  CRoomServer& m_room;
  CRoomState& m_state;
  const std::string m_httpBase;
  const double m_speed;
  std::atomic<bool> m_begun{false};
  std::atomic<bool> m_stop{false};
  std::mutex m_mutex;
  std::condition_variable m_wake;
  int m_shapeCounter = 0;
  std::function<void(std::chrono::milliseconds)> m_slowDocServer;
  std::thread m_thread;
};
