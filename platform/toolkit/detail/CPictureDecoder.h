#pragma once
// Decodes picture files on a worker thread and hands each result to the GUI thread, so a
// large picture (a page of a document) never holds up the window while it decodes. One
// for the process; it lives on the GUI thread as long as the application.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <future>
#include <map>
#include <memory>

class CPictureDecoder : public QObject {
public:
  // `image` is null when the file does not decode; `natural` is its size before fitting.
  using Done = std::function<void(const QImage& image, QSize natural)>;

  static CPictureDecoder& Instance();
  // `done` runs on the GUI thread unless Cancel(owner) comes first. GUI thread only.
  void Decode(const void* owner, const QString& path, QSize fit, Done done);
  void Cancel(const void* owner);
  // Returns once no decode is running; they use Qt's image plugins, which go at exit.
  void WaitForDone() { m_pool.waitForDone(); }
  // The whole picture, for whoever waits for it. Any thread may wait.
  std::shared_future<QImage> DecodeAhead(const QString& path);

private:
  CPictureDecoder();
  void Deliver(int id, const QImage& image, QSize natural);

  struct TRequest {
    const void* owner;
    Done done;
  };
  QThreadPool m_pool;
  std::map<int, TRequest> m_requests;
  int m_nextId = 1;
};
