#pragma once
// The private data folder and page server of the whiteboard window tests: pictures of
// any size on request, a page that waits for the test's word, and pages that are no
// pictures at all. Requests are recorded.
#include "LoopbackHttpServer.h"
#include "TempDataDir.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CBoardTestHome {
public:
  static CBoardTestHome& Get();

  // The page address template of document `number` with pictures of that size.
  std::string Template(const std::string& number, int width, int height) const;
  // "/broken/xxxx.png": pages that are error text.
  std::string BrokenTemplate() const;
  // Requests seen so far (paths).
  std::vector<std::string> Requests();
  // Page requests whose page number is `page` wait until Release.
  void Hold(int page);
  void Release();
  static std::string PngOf(int width, int height, unsigned rgb);

  testsupport::TempDataDir& Home() { return *m_home; }

private:
  CBoardTestHome();

  std::unique_ptr<testsupport::TempDataDir> m_home;
  testsupport::LoopbackHttpServer m_server;
  std::mutex m_mutex;
  std::condition_variable m_released;
  std::vector<std::string> m_requests;
  int m_held = -1;
};
