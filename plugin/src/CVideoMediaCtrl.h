#pragma once
// A media control over the playback of an attached stream library. It holds no state of its
// own: the attachment is module-wide (CStreamLink).
#include "Cinevo.h"
#include "CStreamLink.h"

class CVideoMediaCtrl : public MediaCtrl {
public:
  CVideoMediaCtrl() = default;
  ~CVideoMediaCtrl() override;
  CVideoMediaCtrl(const CVideoMediaCtrl&) = delete;
  CVideoMediaCtrl& operator=(const CVideoMediaCtrl&) = delete;

  bool AttachStream(const std::wstring& libraryPath) override;
  bool IsReady() override;
  bool IsPaused() override;
  void SetPause(bool pause) override;
  void GetProgress(int* currentSecond, int* lengthSeconds, int* videoWidth, int* videoHeight) override;
  void SetPosition(float position) override;
  bool PlayFile(const char* path) override;
  const char* GetCurrentMrl() override;
  bool PlayMrl(const char* mrl) override;

private:
  // Ready, with the instance and list that the item calls need.
  static bool CanPlayItems(const CStreamLink::Use& use);
  // Index of the first list item whose MRL is `mrl`, or -1. Takes the list lock.
  static int FindItem(libvlc_media_list_t* list, const std::string& mrl);
  static int AppendItem(const StreamHandles& handles, const char* path);
  static bool PlayIndex(const StreamHandles& handles, int index);
};
