/*
 * Controls and queries the playback whose handles an attached stream library has published. Each
 * call pins the handles with a Use for as long as it touches them, and does nothing or returns a
 * neutral value when they are not ready. Items are identified by MRL: PlayFile turns a path into
 * one, looks it up in the library's list and appends the file only if it is missing, while PlayMrl
 * plays only what is already listed.
 */
#include "CVideoMediaCtrl.h"

#include <cstdint>

namespace {

// The MRL of `media` as a string; empty when libvlc has none.
std::string MrlOf(libvlc_media_t* media) {
  char* mrl = libvlc_media_get_mrl(media);
  std::string text = mrl ? mrl : "";
  libvlc_free(mrl);
  return text;
}

}  // namespace

// The attachment is shared by the whole module, so destroying one control ends it for the others
// as well.
CVideoMediaCtrl::~CVideoMediaCtrl() {
  CStreamLink::Instance().Detach();
}

bool CVideoMediaCtrl::AttachStream(const std::wstring& libraryPath) {
  return CStreamLink::Instance().Attach(libraryPath);
}

bool CVideoMediaCtrl::IsReady() {
  return CStreamLink::Use(CStreamLink::Instance()).IsReady();
}

bool CVideoMediaCtrl::IsPaused() {
  CStreamLink::Use use(CStreamLink::Instance());
  return use.IsReady() && libvlc_media_player_get_state(use.Handles().mediaPlayer) == libvlc_Paused;
}

void CVideoMediaCtrl::SetPause(bool pause) {
  CStreamLink::Use use(CStreamLink::Instance());
  if (use.IsReady())
    libvlc_media_player_set_pause(use.Handles().mediaPlayer, pause ? 1 : 0);
}

// Each output pointer may be null. Values that are not available come out as 0.
void CVideoMediaCtrl::GetProgress(int* currentSecond, int* lengthSeconds, int* videoWidth, int* videoHeight) {
  int current = 0;
  int length = 0;
  unsigned width = 0;
  unsigned height = 0;
  CStreamLink::Use use(CStreamLink::Instance());
  if (use.IsReady()) {
    libvlc_media_player_t* player = use.Handles().mediaPlayer;
    // libvlc counts in milliseconds: 61500 becomes 61. Its -1 for no media becomes 0, since
    // integer division drops the fraction.
    current = static_cast<int32_t>(libvlc_media_player_get_time(player)) / 1000;
    length = static_cast<int32_t>(libvlc_media_player_get_length(player)) / 1000;
    if (libvlc_video_get_size(player, 0, &width, &height) != 0)
      width = height = 0;
  }
  if (currentSecond)
    *currentSecond = current;
  if (lengthSeconds)
    *lengthSeconds = length;
  if (videoWidth)
    *videoWidth = static_cast<int>(width);
  if (videoHeight)
    *videoHeight = static_cast<int>(height);
}

void CVideoMediaCtrl::SetPosition(float position) {
  CStreamLink::Use use(CStreamLink::Instance());
  if (use.IsReady())
    libvlc_media_player_set_position(use.Handles().mediaPlayer, position);
}

// The Use lives until the return, so the list searched, the list appended to and the list player
// started all come from the same publication.
bool CVideoMediaCtrl::PlayFile(const char* path) {
  CStreamLink::Use use(CStreamLink::Instance());
  if (!path || !CanPlayItems(use))
    return false;
  const StreamHandles& handles = use.Handles();
  // Made only to learn the MRL libvlc gives this path, so that the comparison uses the same form
  // as the list items.
  libvlc_media_t* probe = libvlc_media_new_path(handles.instance, path);
  if (!probe)
    return false;
  std::string mrl = MrlOf(probe);
  libvlc_media_release(probe);
  int index = FindItem(handles.mediaList, mrl);
  if (index < 0)
    index = AppendItem(handles, path);
  return index >= 0 && PlayIndex(handles, index);
}

const char* CVideoMediaCtrl::GetCurrentMrl() {
  // Copied out so that the handles are released before the shared buffer is refilled. It stays
  // empty when nothing is loaded, and the caller then gets "" rather than null.
  std::string mrl;
  {
    CStreamLink::Use use(CStreamLink::Instance());
    libvlc_media_t* media = use.IsReady() ? libvlc_media_player_get_media(use.Handles().mediaPlayer) : nullptr;
    if (media) {
      mrl = MrlOf(media);
      libvlc_media_release(media);
    }
  }
  return CStreamLink::Instance().StoreCurrentMrl(mrl.c_str());
}

bool CVideoMediaCtrl::PlayMrl(const char* mrl) {
  CStreamLink::Use use(CStreamLink::Instance());
  if (!mrl || !CanPlayItems(use))
    return false;
  int index = FindItem(use.Handles().mediaList, mrl);
  return index >= 0 && PlayIndex(use.Handles(), index);
}

bool CVideoMediaCtrl::CanPlayItems(const CStreamLink::Use& use) {
  return use.IsReady() && use.Handles().instance && use.Handles().mediaList;
}

int CVideoMediaCtrl::FindItem(libvlc_media_list_t* list, const std::string& mrl) {
  int found = -1;
  libvlc_media_list_lock(list);
  int count = libvlc_media_list_count(list);
  // The loop stops at the first match, so duplicates further down are never chosen.
  for (int i = 0; i < count && found < 0; ++i) {
    libvlc_media_t* item = libvlc_media_list_item_at_index(list, i);
    if (!item)
      continue;
    if (MrlOf(item) == mrl)
      found = i;
    // libvlc_media_list_item_at_index returns a retained item, so each one has to be released,
    // match or not.
    libvlc_media_release(item);
  }
  libvlc_media_list_unlock(list);
  return found;
}

// Returns the new item's index, or -1 if the media could not be made or added.
int CVideoMediaCtrl::AppendItem(const StreamHandles& handles, const char* path) {
  libvlc_media_t* media = libvlc_media_new_path(handles.instance, path);
  if (!media)
    return -1;
  int index = -1;
  // Append and read back under one lock, so a concurrent change cannot move the new item.
  libvlc_media_list_lock(handles.mediaList);
  if (libvlc_media_list_add_media(handles.mediaList, media) == 0) {
    // A list of three grows to four, so the new item sits at index 3. The pointer comparison
    // confirms that it is ours.
    int last = libvlc_media_list_count(handles.mediaList) - 1;
    libvlc_media_t* item = libvlc_media_list_item_at_index(handles.mediaList, last);
    if (item == media)
      index = last;
    if (item)
      libvlc_media_release(item);
  }
  libvlc_media_list_unlock(handles.mediaList);
  libvlc_media_release(media);
  return index;
}

bool CVideoMediaCtrl::PlayIndex(const StreamHandles& handles, int index) {
  return libvlc_media_list_player_play_item_at_index(handles.listPlayer, index) == 0;
}
