/*
 * Runs one looping libvlc list player and hands its objects to a single registered callback. One
 * set of handles and the callback are shared by all exports and guarded by one mutex. Starting
 * builds the objects, begins playback and publishes them; stopping publishes null before it
 * releases them. A listener may register before or after the start and receives the handles either
 * way.
 */
#include "TestStream.h"

#include <cstring>
#include <mutex>

#include <vlc/vlc.h>

#define TEST_STREAM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_mutex;
StreamCallback g_callback = nullptr;
StreamHandles g_handles{};

// Runs with g_mutex held, so the callback must not call any export of this library: the mutex is
// not recursive.
void Publish(const StreamHandles* handles) {
  if (g_callback)
    g_callback(handles);
}

// Copes with a partly built set. Playback is stopped first, the instance goes last because the
// others were created from it, and the cleared handles make a later stop do nothing.
void ReleaseAll() {
  if (g_handles.listPlayer) {
    libvlc_media_list_player_stop(g_handles.listPlayer);
    libvlc_media_list_player_release(g_handles.listPlayer);
  }
  if (g_handles.mediaList)
    libvlc_media_list_release(g_handles.mediaList);
  if (g_handles.mediaPlayer)
    libvlc_media_player_release(g_handles.mediaPlayer);
  if (g_handles.instance)
    libvlc_release(g_handles.instance);
  g_handles = StreamHandles{};
}

void StopLocked() {
  if (!g_handles.instance)
    return;
  // Null goes out while the objects still exist, so the receiver can let go of them before they
  // are released.
  Publish(nullptr);
  ReleaseAll();
}

bool BuildList(const char* const* paths, int count) {
  for (int i = 0; i < count; ++i) {
    libvlc_media_t* media = libvlc_media_new_path(g_handles.instance, paths[i]);
    if (!media)
      return false;
    libvlc_media_list_lock(g_handles.mediaList);
    libvlc_media_list_add_media(g_handles.mediaList, media);
    libvlc_media_list_unlock(g_handles.mediaList);
    // The list keeps its own reference, so this one is given back.
    libvlc_media_release(media);
  }
  return true;
}

}  // namespace

TEST_STREAM_EXPORT void SetStreamListen(StreamCallback callback) {
  std::lock_guard lock(g_mutex);
  g_callback = callback;
  if (g_handles.instance)
    Publish(&g_handles);
}

TEST_STREAM_EXPORT bool TestStreamStart(const char* const* paths, int count) {
  std::lock_guard lock(g_mutex);
  StopLocked();
  const char* options[] = {"--no-video-title-show", "--vout=dummy"};
  g_handles.instance = libvlc_new(2, options);
  if (!g_handles.instance)
    return false;
  g_handles.mediaPlayer = libvlc_media_player_new(g_handles.instance);
  g_handles.listPlayer = libvlc_media_list_player_new(g_handles.instance);
  g_handles.mediaList = libvlc_media_list_new(g_handles.instance);
  // Nothing has been published yet at this point, so a failure releases the objects without
  // announcing null.
  if (!g_handles.mediaPlayer || !g_handles.listPlayer || !g_handles.mediaList || !BuildList(paths, count)) {
    ReleaseAll();
    return false;
  }
  // Giving the list player this media player makes the published one the player that really plays,
  // so its position and pause state are the stream's.
  libvlc_media_list_player_set_media_player(g_handles.listPlayer, g_handles.mediaPlayer);
  libvlc_media_list_player_set_media_list(g_handles.listPlayer, g_handles.mediaList);
  libvlc_media_list_player_set_playback_mode(g_handles.listPlayer, libvlc_playback_mode_loop);
  libvlc_media_list_player_play(g_handles.listPlayer);
  Publish(&g_handles);
  return true;
}

TEST_STREAM_EXPORT void TestStreamStop() {
  std::lock_guard lock(g_mutex);
  StopLocked();
}

TEST_STREAM_EXPORT int TestStreamCount() {
  std::lock_guard lock(g_mutex);
  if (!g_handles.mediaList)
    return -1;
  libvlc_media_list_lock(g_handles.mediaList);
  int count = libvlc_media_list_count(g_handles.mediaList);
  libvlc_media_list_unlock(g_handles.mediaList);
  return count;
}

TEST_STREAM_EXPORT bool TestStreamItemMrl(int index, char* buffer, int size) {
  std::lock_guard lock(g_mutex);
  if (!g_handles.mediaList)
    return false;
  libvlc_media_list_lock(g_handles.mediaList);
  libvlc_media_t* item = libvlc_media_list_item_at_index(g_handles.mediaList, index);
  libvlc_media_list_unlock(g_handles.mediaList);
  if (!item)
    return false;
  char* mrl = libvlc_media_get_mrl(item);
  // The MRL is a separate allocation, so the item can be released before the text is used.
  libvlc_media_release(item);
  // The size includes the terminator: an MRL of 10 characters needs a buffer of at least 11.
  bool fits = mrl && static_cast<int>(std::strlen(mrl)) < size;
  if (fits)
    std::strcpy(buffer, mrl);
  libvlc_free(mrl);
  return fits;
}
