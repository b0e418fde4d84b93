#pragma once
// The room service the engine stand-in connects to: TCP on 127.0.0.1, one JSON object a
// line both ways. Students log in, get the room as it stands, then every scripted event;
// what they send is recorded and answered as a room would.
#include "CActionRecorder.h"
#include "CRoomState.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CRoomServer {
public:
  using json = nlohmann::json;
  static constexpr size_t kMaxLine = 1 << 20;

  struct LoginRules {
    std::string classId;   // empty: any class
    int refuse = -1;       // 0 or 1: refuse every login with this result
    std::string reason;
  };

  CRoomServer(CRoomState& state, CActionRecorder& recorder, LoginRules rules);
  ~CRoomServer();

  bool Listen(int port, std::string& error);
  int Port() const { return m_port; }
  void Start(std::function<void()> onFirstLogin);
  void Stop();

  // Sends an event to every student in the room and lets the room state follow it.
  void Broadcast(const json& event);
  // Sends a raw line (scenario testing of bad input) to every student.
  void BroadcastRaw(const std::string& line);
  // Sends event 26 to the students (all, or the one with `userId`) and closes them.
  void Kick(const std::string& userId, const json& event);
  // Closes the connections of `userId` (empty: every student) without a word, as a broken
  // network would; the students' engines reconnect on their own.
  void Drop(const std::string& userId);

private:
  struct Client {
    int fd = -1;
    std::mutex writeMutex;
    std::atomic<bool> loggedIn{false};
    json member;
    std::string userId;
    std::atomic<bool> done{false};
    std::thread thread;
  };

  void AcceptLoop();
  void Serve(std::shared_ptr<Client> client);
  void HandleLine(Client& client, const std::string& line);
  void HandleLogin(Client& client, const json& login);
  void HandleAction(Client& client, const json& action);
  bool SendLine(Client& client, const std::string& line);
  bool Send(Client& client, const json& event);
  void ReapFinished();
  // A second login of the same user replaces the first connection, as a room does.
  void ReplaceEarlierLogin(const Client& newcomer);

  CRoomState& m_state;
  CActionRecorder& m_recorder;
  const LoginRules m_rules;
  int m_listen = -1;
  int m_wake = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::function<void()> m_onFirstLogin;
  bool m_anyLogin = false;
  std::mutex m_broadcastMutex;  // one event at a time, so a newcomer's snapshot is never torn
  std::mutex m_clientsMutex;
  std::list<std::shared_ptr<Client>> m_clients;
  std::thread m_acceptThread;
};
