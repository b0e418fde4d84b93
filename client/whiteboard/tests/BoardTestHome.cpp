/*
 * Serves generated PNG pages and error text from a loopback HTTP server over a private data
 * folder, both created on first use and then shared by the tests of the process. A test hands out
 * an address template; when a filled-in address is requested, the handler records its path and
 * answers. Handlers and tests share the request list and the held page number under one mutex.
 */
#include "BoardTestHome.h"

#include "EncodedPicture.h"

#include <QImage>

#include <cstdlib>
#include <filesystem>

CBoardTestHome& CBoardTestHome::Get() {
  static CBoardTestHome home;
  return home;
}

CBoardTestHome::CBoardTestHome() : m_home(std::make_unique<testsupport::TempDataDir>()) {
  std::filesystem::create_directories(m_home->DataHome() / "LumoraStu");
  setenv("LUMORA_DEPLOY", (m_home->Root() / "deploy.ini").c_str(), 1);
  testsupport::WriteFile(m_home->Root() / "deploy.ini", "[Deploy]\nProxyHost=proxy.test\n");
  httplib::Server& server = m_server.Server();
  // "/pages/160x120/0004/s/0002.png" gives groups 160, 120, "s/" and 0002, so the page stays in
  // group 4 with or without "s/".
  server.Get(R"(/pages/(\d+)x(\d+)/\d{4}/(s/)?(\d{4})\.png)", [this](const httplib::Request& request, httplib::Response& response) {
    int page = std::atoi(request.matches[4].str().c_str());
    {
      // The path is recorded before the wait, so a test can see that a held page was asked for.
      // Waiting gives up the mutex, which lets Requests and Release run meanwhile.
      std::unique_lock lock(m_mutex);
      m_requests.push_back(request.path);
      m_released.wait(lock, [&] { return m_held != page; });
    }
    int width = std::atoi(request.matches[1].str().c_str()), height = std::atoi(request.matches[2].str().c_str());
    response.set_content(PngOf(width, height, 0xFFFFFF), "image/png");
  });
  server.Get(R"(/broken/(s/)?(\d{4})\.png)", [this](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(m_mutex);
    m_requests.push_back(request.path);
    response.status = 404;
    response.set_content("<html><body>not found</body></html>", "text/html");
  });
  m_server.Start();
}

std::string CBoardTestHome::Template(const std::string& number, int width, int height) const {
  return m_server.Url("/pages/" + std::to_string(width) + "x" + std::to_string(height) + "/" + number + "/xxxx.png");
}

std::string CBoardTestHome::BrokenTemplate() const { return m_server.Url("/broken/xxxx.png"); }

std::vector<std::string> CBoardTestHome::Requests() {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

void CBoardTestHome::Hold(int page) {
  std::lock_guard lock(m_mutex);
  m_held = page;
}

void CBoardTestHome::Release() {
  std::lock_guard lock(m_mutex);
  // No page matches -1, since four digits never give a negative number.
  m_held = -1;
  m_released.notify_all();
}

std::string CBoardTestHome::PngOf(int width, int height, unsigned rgb) {
  return testsupport::EncodedPicture(width, height, "PNG", QColor::fromRgb(rgb));
}
