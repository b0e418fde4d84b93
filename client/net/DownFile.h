#pragma once
// Downloads a URL to a file in the background and posts the result to a window.
#include "MsgPayload.h"
#include "TransferLimits.h"
#include "WinTypes.h"

#include <memory>
#include <string>

class AsyncWinHttp;

// The context of one DownFile transfer. The payload reaches the window with s0 = the
// local path (emptied on failure) and s1 = the URL.
struct DownFileTask {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wparam = 0;
  std::unique_ptr<MsgPayload> payload;
};

// False for an empty URL (nothing is started). An empty local path becomes the URL's
// cache file. Window 0 fetches the file and posts nothing. A file over `limits` fails.
bool DownFile(const std::string& url, HWND window, UINT message, WPARAM wparam, const std::string& localPath,
              TransferLimits limits = kPictureLimits);

// The completion of DownFile: writes the body, checks pictures, posts the payload. Runs on the thread that closed the transfer.
bool DownFileCallBack(AsyncWinHttp* transfer);
