#include "CDownloadThread.h"

#include "AsyncWinHttp.h"

namespace {

std::mutex g_optionsMutex;
DownloadTestOptions g_options;

}  // namespace

void SetDownloadTestOptions(const DownloadTestOptions& options) {
  std::lock_guard lock(g_optionsMutex);
  g_options = options;
}

DownloadTestOptions GetDownloadTestOptions() {
  std::lock_guard lock(g_optionsMutex);
  return g_options;
}

CDownloadThread& CDownloadThread::Instance() {
  static CDownloadThread instance;
  return instance;
}

CDownloadThread::CDownloadThread() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  m_multi = curl_multi_init();
  if (m_multi)
    m_thread = std::thread([this] { Run(); });
}

CDownloadThread::~CDownloadThread() {
  if (!m_thread.joinable())
    return;
  m_stop = true;
  curl_multi_wakeup(m_multi);
  m_thread.join();
  curl_multi_cleanup(m_multi);
}

bool CDownloadThread::Submit(AsyncWinHttp* transfer) {
  if (!m_thread.joinable())
    return false;
  {
    // Checked under the queue's lock: the last drain at exit cannot miss a transfer.
    std::lock_guard lock(m_mutex);
    if (m_stop)
      return false;
    m_incoming.push_back(transfer);
    ++m_open;
  }
  curl_multi_wakeup(m_multi);
  return true;
}

void CDownloadThread::Run() {
  while (!m_stop) {
    int running = 0;
    curl_multi_perform(m_multi, &running);
    Reap();
    // Slots freed by Reap are filled before waiting: a queued transfer added now makes the
    // poll return at once, while one admitted only after it would wait for the poll's
    // full second whenever the finished transfers were the last ones with a socket.
    Admit();
    curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
  }
  AbortAll();
}

void CDownloadThread::Admit() {
  while (m_active.size() < kMaxActive) {
    AsyncWinHttp* transfer = TakeIncoming();
    if (!transfer)
      return;
    if (curl_multi_add_handle(m_multi, transfer->m_session) != CURLM_OK) {
      transfer->OnDone(CURLE_FAILED_INIT);
      continue;
    }
    m_active.insert(transfer);
  }
}

AsyncWinHttp* CDownloadThread::TakeIncoming() {
  std::lock_guard lock(m_mutex);
  if (m_incoming.empty())
    return nullptr;
  AsyncWinHttp* transfer = m_incoming.front();
  m_incoming.pop_front();
  return transfer;
}

void CDownloadThread::Reap() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
    if (message->msg != CURLMSG_DONE)
      continue;
    AsyncWinHttp* transfer = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
    CURLcode result = message->data.result;
    Finish(transfer, result);
  }
}

void CDownloadThread::Finish(AsyncWinHttp* transfer, CURLcode result) {
  curl_multi_remove_handle(m_multi, transfer->m_session);
  m_active.erase(transfer);
  transfer->OnDone(result);
  --m_open;
}

// Every transfer still open at exit ends through its completion, as the contract says.
void CDownloadThread::AbortAll() {
  while (!m_active.empty())
    Finish(*m_active.begin(), CURLE_ABORTED_BY_CALLBACK);
  std::deque<AsyncWinHttp*> waiting;
  {
    std::lock_guard lock(m_mutex);
    waiting.swap(m_incoming);
  }
  for (AsyncWinHttp* transfer : waiting) {
    transfer->OnDone(CURLE_ABORTED_BY_CALLBACK);
    --m_open;
  }
}
