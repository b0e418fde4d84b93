#pragma once
// The module-wide attachment to a stream library: its module handle and the engine objects
// it publishes. Every media control of the loaded plugin shares the one instance.
#include "Cinevo.h"

#include <mutex>
#include <shared_mutex>
#include <string>

#include <vlc/vlc.h>

class CStreamLink {
public:
  // The published handles, pinned: the library cannot replace them while a Use is alive.
  class Use {
  public:
    explicit Use(CStreamLink& link) : m_lock(link.m_handlesMutex), m_handles(link.m_handles) {}
    const StreamHandles& Handles() const { return m_handles; }
    bool IsReady() const { return m_handles.mediaPlayer && m_handles.listPlayer; }

  private:
    std::shared_lock<std::shared_mutex> m_lock;
    const StreamHandles& m_handles;
  };

  static CStreamLink& Instance();

  bool Attach(const std::wstring& libraryPath);
  // Forgets the handles, ignores later publications and unloads the library.
  void Detach();
  // The buffer GetCurrentMrl hands out, refilled under its own lock.
  const char* StoreCurrentMrl(const char* mrl);

private:
  CStreamLink() = default;
  static void OnPublish(const StreamHandles* handles);

  std::mutex m_libraryMutex;
  void* m_library = nullptr;
  std::shared_mutex m_handlesMutex;
  bool m_accepting = false;
  StreamHandles m_handles{};
  std::mutex m_mrlMutex;
  std::string m_currentMrl;
};
