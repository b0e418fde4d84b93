#include "detail/CPictureDecoder.h"

#include "detail/DecodePicture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QMetaObject>

#include <cstdlib>

CPictureDecoder& CPictureDecoder::Instance() {
  static CPictureDecoder* decoder = new CPictureDecoder;  // posted results may still arrive at exit
  return *decoder;
}

CPictureDecoder::CPictureDecoder() {
  // A decode still running at exit uses Qt's image plugins: it is waited for when the
  // application object goes (a program's own), or else at exit, registered after Qt's
  // plugin list was set up so that it runs before the list and its plugins are torn down.
  // A PNG reader sets the list up without loading any plugin (loading all costs ~5 ms).
  QBuffer none;
  none.open(QIODevice::ReadOnly);
  QImageReader pluginList(&none, "png");
  pluginList.setAutoDetectImageFormat(false);
  pluginList.canRead();
  qAddPostRoutine([] { Instance().m_pool.waitForDone(); });
  std::atexit([] { Instance().m_pool.waitForDone(); });
  // Two at a time: the page on show and the one fetched ahead, without crowding the CPU
  // the window and the media need.
  m_pool.setMaxThreadCount(2);
  if (QCoreApplication* app = QCoreApplication::instance())
    moveToThread(app->thread());
}

void CPictureDecoder::Decode(const void* owner, const QString& path, QSize fit, Done done) {
  int id = m_nextId++;
  m_requests.emplace(id, TRequest{owner, std::move(done)});
  Start([this, id, path, fit] {
    QSize natural;
    QImage image = DecodePictureFile(path, fit, natural);
    QMetaObject::invokeMethod(this, [this, id, image, natural] { Deliver(id, image, natural); }, Qt::QueuedConnection);
  });
}

std::shared_future<QImage> CPictureDecoder::DecodeAhead(const QString& path) {
  auto promise = std::make_shared<std::promise<QImage>>();
  std::shared_future<QImage> result = promise->get_future().share();
  Start([promise, path] { promise->set_value(DecodePictureFile(path)); });
  return result;
}

void CPictureDecoder::Start(std::function<void()> task) {
  {
    std::lock_guard lock(m_countMutex);
    ++m_unfinished;
  }
  m_pool.start([this, task = std::move(task)] {
    task();
    std::lock_guard lock(m_countMutex);
    if (--m_unfinished == 0)
      m_idle.notify_all();
  });
}

void CPictureDecoder::WaitForDone() {
  std::unique_lock lock(m_countMutex);
  m_idle.wait(lock, [this] { return m_unfinished == 0; });
}

void CPictureDecoder::Cancel(const void* owner) {
  for (auto it = m_requests.begin(); it != m_requests.end();)
    it = it->second.owner == owner ? m_requests.erase(it) : std::next(it);
}

void CPictureDecoder::Deliver(int id, const QImage& image, QSize natural) {
  auto it = m_requests.find(id);
  if (it == m_requests.end())
    return;
  Done done = std::move(it->second.done);
  m_requests.erase(it);
  done(image, natural);
}
