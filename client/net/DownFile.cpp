/*
 * Fetches a URL into a file and reports the end as a window message. DownFile packs the window,
 * the message and the payload into a task that travels as the transfer's context; DownFileCallBack
 * takes it back, judges the result and posts the payload. An emptied s0 is the only sign of
 * failure the window gets.
 */
#include "DownFile.h"

#include "AsyncWinHttp.h"
#include "CLogFile.h"
#include "IsDecodablePicture.h"
#include "TextConv.h"
#include "UrlHelpers.h"
#include "WinApi.h"

#include <cstdio>
#include <memory>

namespace {

// Only all-lower and all-upper endings count: "a.JPG" is checked, "a.Jpg" and "a.jpeg" are not.
bool HasPictureName(const std::string& path) {
  if (path.size() < 4)
    return false;
  std::string tail = path.substr(path.size() - 4);
  return tail == ".png" || tail == ".jpg" || tail == ".PNG" || tail == ".JPG";
}

void StoreResult(AsyncWinHttp* transfer, MsgPayload& payload) {
  if (transfer->Failed()) {
    TheLog().Write(3, "DownFileCallBack", "AsyncWinHttp download url:%s Error: %s", payload.s1.c_str(),
           WideToUtf8(transfer->ErrorText()).c_str());
    payload.s0.clear();
    return;
  }
  if (int error = transfer->StoreError()) {
    TheLog().Write(3, "DownFileCallBack", "AsyncWinHttp download fopen file %s Error: %d", payload.s0.c_str(), error);
    payload.s0.clear();
    return;
  }
  if (HasPictureName(payload.s0) && !IsDecodablePicture(payload.s0)) {
    // The file goes too, so nothing undecodable stays under a picture's name.
    std::remove(payload.s0.c_str());
    payload.s0.clear();
  }
}

}  // namespace

bool DownFile(const std::string& url, HWND window, UINT message, WPARAM wparam, const std::string& localPath,
              TransferLimits limits) {
  if (url.empty())
    return false;
  auto payload = std::make_unique<MsgPayload>();
  payload->s0 = localPath.empty() ? GetCacheFilePath(url) : localPath;
  payload->s1 = url;
  auto* task = new DownFileTask{window, message, wparam, std::move(payload)};
  auto* transfer = new AsyncWinHttp;
  transfer->SetCompletion(DownFileCallBack);
  transfer->SetContext(task);
  transfer->SetLimits(limits);
  transfer->SetBodyFile(task->payload->s0);
  transfer->OpenSession();
  // The completion may run inside this call, as for an unusable URL, and it frees the task: touch
  // neither task nor transfer afterwards.
  transfer->SendRequest(Utf8ToWide(url));
  return true;
}

bool DownFileCallBack(AsyncWinHttp* transfer) {
  std::unique_ptr<DownFileTask> task(static_cast<DownFileTask*>(transfer->Context()));
  StoreResult(transfer, *task->payload);
  PostMessage(task->window, task->message, task->wparam, std::move(task->payload));
  return true;
}
