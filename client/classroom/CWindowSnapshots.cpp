/*
 * Saves numbered pictures of a window at a fixed period when the environment names a folder.
 * StartFromEnvironment sets the folder and the timer, and Take does nothing while the folder is
 * unset.
 */
#include "CWindowSnapshots.h"

#include "CLogFile.h"
#include "CWindowWnd.h"
#include "UITestDriver.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {
constexpr int kDefaultSeconds = 3;
}  // namespace

bool CWindowSnapshots::StartFromEnvironment(CWindowWnd& window) {
  const char* folder = std::getenv("LUMORA_SNAPSHOT_DIR");
  if (!folder || !*folder)
    return false;
  const char* period = std::getenv("LUMORA_SNAPSHOT_SECONDS");
  // atoi gives 0 for text that is no number, which falls back to the default as negative values
  // do.
  int seconds = period ? std::atoi(period) : kDefaultSeconds;
  if (seconds <= 0)
    seconds = kDefaultSeconds;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  m_folder = folder;
  TheLog().Write(1, "CWindowSnapshots::Start", "window pictures every %d s into %s", seconds, folder);
  return window.SetTimer(kTimerId, static_cast<UINT>(seconds * 1000));
}

void CWindowSnapshots::Take(CWindowWnd& window) {
  if (m_folder.empty() || !window.IsVisible())
    return;
  char name[32];
  // Counted up first, so the first file is shot-0001.png; a failed write uses up its number too.
  std::snprintf(name, sizeof name, "/shot-%04d.png", ++m_count);
  if (!uitest::SaveWindowPng(window, m_folder + name))
    TheLog().Write(2, "CWindowSnapshots::Take", "cannot write %s%s", m_folder.c_str(), name);
}
