#pragma once
// The room service the engine stand-in connects to: TCP on 127.0.0.1, one JSON object a
// line both ways. Students log in, get the room as it stands, then every scripted event;
// what they send is recorded and answered as a room would.
//
// One thread serves every connection (epoll). Nothing is sent with a blocking call: each
// student has a bounded queue of what it has not read yet, so a student who stops
// reading loses only its own connection and never holds up the room.
#include "CActionRecorder.h"
#include "CRoomState.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CRoomServer {
public:
  using json = nlohmann::json;
  static constexpr size_t kMaxLine = 1 << 20;
  // The longest line a student's engine reads; the room sends none longer.
  static constexpr size_t kClientMaxLine = 1 << 20;
  // A login line is short: before it, a connection may not hold the full line's memory, or
  // thousands of idle connections could hold gigabytes.
  static constexpr size_t kMaxLineBeforeLogin = 64 << 10;
  // Unread output a student may have before the room closes its connection. The room as it
  // stands, sent on entry or on request, does not count: it is as large as the room is, and a
  // student who could not take it could never get in.
  static constexpr size_t kMaxQueued = 8 << 20;

  struct LoginRules {
    std::string classId;   // empty: any class
    int refuse = -1;       // 0 or 1: refuse every login with this result
    std::string reason;
  };

  // One connection. A client without a socket (fd -1) takes lines and sends nothing.
  struct Client {
    int fd = -1;
    std::string input;         // serving thread only
    std::string output;        // the rest guarded by the room's client lock
    size_t outputSent = 0;
    size_t stateEnd = 0;       // output up to here is the room's state, outside kMaxQueued
    bool waitingToWrite = false;
    bool closing = false;      // close once the output is sent
    bool shut = false;
    std::atomic<bool> loggedIn{false};
    json member;
    std::string userId;
  };

  CRoomServer(CRoomState& state, CActionRecorder& recorder, LoginRules rules);
  ~CRoomServer();

  bool Listen(int port, std::string& error);
  int Port() const { return m_port; }
  void Start(std::function<void()> onFirstLogin);
  void Stop();

  // Sends an event to every student in the room and lets the room state follow it.
  void Broadcast(const json& event);
  // Records what the room itself did, as user "room".
  void Note(const json& action) { m_recorder.Record("room", action); }
  // Sends a raw line (scenario testing of bad input) to every student.
  void BroadcastRaw(const std::string& line);
  // Sends event 26 to the students (all, or the one with `userId`) and closes them.
  void Kick(const std::string& userId, const json& event);
  // Closes the connections of `userId` (empty: every student) without a word, as a broken
  // network would; the students' engines reconnect on their own.
  void Drop(const std::string& userId);
  // Whether a student with this user ID is logged in to the room now.
  bool HasStudent(const std::string& userId);
  // The room goes silent for `length`, as a frozen room does: it reads nothing and sends
  // nothing, the connections stay open. What is said meanwhile waits in the students'
  // queues, and what they sent is read when the stall ends.
  void Stall(std::chrono::milliseconds length);

  // One line a student sent; a line that is not a well-formed action is logged and dropped.
  void HandleLine(Client& client, const std::string& line);

private:
  void Serve();
  // Sleeps out a stall (false when the room stops meanwhile), then sends what waited.
  bool SitOutStall();
  void AcceptAll();
  void Receive(const std::shared_ptr<Client>& client);
  void Drop(const std::shared_ptr<Client>& client);
  void PauseAccepting(bool pause);
  void HandleLogin(Client& client, const json& login);
  void HandleAction(Client& client, const json& action);
  void SendLine(Client& client, const std::string& line);
  void Send(Client& client, const json& event);
  // Events of the room's state: as many lines as they take, none counted as unread.
  void SendState(Client& client, const std::vector<json>& events);
  void CloseAfterSending(Client& client);
  // The following need m_clientsMutex.
  void QueueLocked(Client& client, const std::string& line, bool state = false);
  void FlushLocked(Client& client);
  void ShutLocked(Client& client);
  void WatchWritableLocked(Client& client, bool writable);
  bool StalledLocked() const { return std::chrono::steady_clock::now() < m_stallEnd; }
  // A second login of the same user replaces the first connection, as a room does.
  void ReplaceEarlierLogin(const Client& newcomer);

  CRoomState& m_state;
  CActionRecorder& m_recorder;
  const LoginRules m_rules;
  int m_listen = -1;
  int m_wake = -1;
  int m_epoll = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  bool m_acceptPaused = false;  // serving thread only
  std::function<void()> m_onFirstLogin;
  bool m_anyLogin = false;
  std::mutex m_broadcastMutex;  // one event at a time, so a newcomer's snapshot is never torn
  std::mutex m_clientsMutex;
  std::map<int, std::shared_ptr<Client>> m_clients;  // by socket
  std::chrono::steady_clock::time_point m_stallEnd;   // guarded by m_clientsMutex
  std::thread m_thread;
};
