#pragma once
// Finds out whether the update server has a newer release than the installed files and
// reports each step to a window with message 2048 (WM_UPDATE_CHECK): wParam 0 a folder
// is scanned (narrow = path), 1 the remote version is known (narrow = version), 2 an
// error (wide = text), 3 up to date, 4 an update is available. lParam is an
// UpdateMessage the posted message owns, or 0 for 3 and 4.
#include "WinTypes.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct UpdateMessage {
  std::wstring text;
  std::string narrow;
};

struct UpdateFileEntry {
  std::string fullPath;
  std::string relativePath;
  std::uint64_t size = 0;
  // Empty when the manifest's digest is not 40 hexadecimal digits: such an entry
  // never matches.
  std::optional<std::array<std::uint8_t, 20>> digest;
};

class UpdateChecker {
public:
  // Reads UpdateSvr and AppName from the update settings.
  UpdateChecker();
  // For tests and other installations: explicit folder, server and name.
  UpdateChecker(std::string programFolder, std::string server, std::string appName);

  void SetWindow(HWND window);

  // Worker thread. 0 when the manifest was compared, -1 otherwise. Checks run one at a time.
  int Check();

  // Any thread, without waiting for a running check: the texts as the last check left them.
  std::string LocalVersion() const;
  std::string LatestVersion() const;
  std::string MinimumVersion() const;
  // The local version sorts before the latest (an update exists) or the minimum
  // (the update is forced); byte-wise comparison.
  bool IsOlderThanLatest() const;
  bool IsOlderThanMinimum() const;

  // The files the last check found missing or changed.
  std::vector<UpdateFileEntry> PendingFiles() const;

  // The steps of Check() that read what the server answered (null when the transfer
  // failed): the version answer, then the manifest compared with the local files.
  bool ReadVersionAnswer(long status, nlohmann::json answer);
  bool ReadManifestAnswer(long status, nlohmann::json answer);

  // "0"-"9", "a"-"f", "A"-"F" pairwise; nothing when the text is not 40 such digits.
  static std::optional<std::array<std::uint8_t, 20>> ParseDigest(const std::string& text);

private:
  bool FetchVersion();
  void LoadLocalFiles();
  bool ReadLocalManifest(const std::string& verPath);
  void ScanFolder(const std::string& folder, const std::string& relative);
  void AddFile(const std::string& fullPath, const std::string& relative);
  bool FetchManifest();
  bool CompareManifest();
  void Post(WPARAM kind, std::unique_ptr<UpdateMessage> message = nullptr);
  void PostError(const std::wstring& text);

  std::mutex m_checkMutex;
  mutable std::mutex m_textMutex;
  std::string m_programFolder;
  std::map<std::string, UpdateFileEntry> m_localFiles;
  nlohmann::json m_versionAnswer;
  nlohmann::json m_manifestAnswer;
  std::vector<UpdateFileEntry> m_pendingFiles;
  std::string m_localVersion;
  std::string m_latestVersion;
  std::string m_minimumVersion;
  HWND m_window = nullptr;
  std::string m_server;
  std::string m_appName;
};

// The thread routine the class list window starts; the thread shares the checker.
int RunUpdateCheck(UpdateChecker* checker);
void StartUpdateCheck(std::shared_ptr<UpdateChecker> checker);
