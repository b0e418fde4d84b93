/*
 * Loads the player plugin with dlopen, looks up its factory functions by name and owns the objects
 * they make. LoadMediaLib has to come first: it creates the music player and the media control,
 * while SingleFilePlayer makes the second player on demand. PlayMusic and StopMusic test
 * m_musicPlayer and do nothing without it. The destructor hands the objects back to the plugin
 * that made them.
 */
#include "CMediaLib.h"

#include "AppPaths.h"
#include "CLogFile.h"
#include "EscapeMediaUrl.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace {

template <class Fn>
Fn Resolve(void* module, const char* name) {
  // dlsym gives null for a missing export, so the result must be tested before it is called.
  return reinterpret_cast<Fn>(dlsym(module, name));
}

// Where libpulse looks when PULSE_SERVER does not say otherwise.
bool SoundServerReachable() {
  // A non-empty PULSE_SERVER counts as reachable without being probed.
  if (const char* server = std::getenv("PULSE_SERVER"); server && *server)
    return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  return runtime && std::filesystem::exists(std::filesystem::path(runtime) / "pulse" / "native", error);
}

}  // namespace

CMediaLib::~CMediaLib() {
  // Players and control go back before dlclose, since their release functions live in the module.
  // A player exists only if m_releasePlayer was found, but m_releaseCtrl is optional and therefore
  // tested.
  if (m_singlePlayer) {
    if (m_singlePlayer->IsPlaying())
      m_singlePlayer->Stop();
    m_releasePlayer(m_singlePlayer);
  }
  if (m_musicPlayer) {
    if (m_musicPlayer->IsPlaying())
      m_musicPlayer->Stop();
    m_releasePlayer(m_musicPlayer);
  }
  if (m_mediaCtrl && m_releaseCtrl)
    m_releaseCtrl(m_mediaCtrl);
  if (m_module)
    dlclose(m_module);
}

std::string CMediaLib::DefaultPluginPath() { return GetProgramFolder() + "/plugins/MediaPlayer/libCinevo.so"; }

bool CMediaLib::LoadMediaLib(const std::string& path) {
  if (m_module)
    return true;
  // Mapped until the process ends: unloading it at exit frees nothing the exit would not, and
  // leaves what reports at exit (crash backtraces, leak checkers) with nameless frames.
  m_module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (m_module) {
    m_createPlayer = Resolve<CreateMediaPlayerFn>(m_module, "CreateMediaPlayer");
    m_releasePlayer = Resolve<ReleaseMediaPlayerFn>(m_module, "ReleaseMediaPlayer");
    m_createCtrl = Resolve<CreateMediaCtrlFn>(m_module, "CreateMediaCtrl");
    m_releaseCtrl = Resolve<ReleaseMediaCtrlFn>(m_module, "ReleaseMediaCtrl");
    // Without its release export a player could never be freed: such a plugin is unusable too.
    if (m_createPlayer && m_createCtrl && m_releasePlayer) {
      m_musicPlayer = m_createPlayer();
      m_mediaCtrl = m_createCtrl();
      return true;
    }
  } else {
    TheLog().Write(1, "CMediaLib::LoadMediaLib", "dlopen: %s", dlerror());
  }
  TheLog().Write(3, "CMediaLib::LoadMediaLib", "LoadLibraryEx Cinevo.dll failed: %s", path.c_str());
  // Without the create function SingleFilePlayer keeps returning null after a failed load.
  m_createPlayer = nullptr;
  m_createCtrl = nullptr;
  return false;
}

void CMediaLib::PlayMusic(const std::string& url) {
  if (!m_musicPlayer)
    return;
  WarnOnceWithoutSound();
  m_musicPlayer->PlayLoop({EscapeMediaUrl(url)});
}

void CMediaLib::StopMusic() {
  if (m_musicPlayer && m_musicPlayer->IsPlaying())
    m_musicPlayer->Stop();
}

bool CMediaLib::IsMusicPlaying() { return m_musicPlayer && m_musicPlayer->IsPlaying(); }

CAVPlayer* CMediaLib::SingleFilePlayer() {
  if (!m_singlePlayer && m_createPlayer) {
    m_singlePlayer = m_createPlayer();
    WarnOnceWithoutSound();
  }
  return m_singlePlayer;
}

void CMediaLib::WarnOnceWithoutSound() {
  if (m_soundChecked)
    return;
  // The server is looked for once per object, at the first use of either player; one that starts
  // or stops later is not noticed.
  m_soundChecked = true;
  if (!SoundServerReachable())
    TheLog().Write(2, "CMediaLib::PlayMusic", "no sound server: music and voice messages play silently");
}
