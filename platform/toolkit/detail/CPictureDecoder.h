#pragma once
// Decodes picture files on a worker thread and hands each result to the GUI thread, so a
// large picture (a page of a document) never holds up the window while it decodes. One
// for the process; it lives on the GUI thread as long as the application.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>

class CPictureDecoder : public QObject {
public:
  // `image` is null when the file does not decode; `natural` is its size before fitting.
  using Done = std::function<void(const QImage& image, QSize natural)>;

  static CPictureDecoder& Instance();
  // `done` runs on the GUI thread unless Cancel(owner) comes first. GUI thread only.
  void Decode(const void* owner, const QString& path, QSize fit, Done done);
  void Cancel(const void* owner);
  // Returns once no decode is running; they use Qt's image plugins, which go at exit.
  // The pool keeps its threads (its own waitForDone ends them, so each window closed would
  // cost the next decodes new threads).
  void WaitForDone();
  // The whole picture, for whoever waits for it. Any thread may wait.
  std::shared_future<QImage> DecodeAhead(const QString& path);

private:
  CPictureDecoder();
  void Deliver(int id, const QImage& image, QSize natural);
  // Runs `task` on the pool, counted until it returns.
  void Start(std::function<void()> task);

  struct TRequest {
    const void* owner;
    Done done;
  };
  QThreadPool m_pool;
  std::mutex m_countMutex;
  std::condition_variable m_idle;
  int m_unfinished = 0;  // started and not yet returned
  std::map<int, TRequest> m_requests;
  int m_nextId = 1;
};
