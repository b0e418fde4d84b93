#pragma once
// One background HTTP(S) GET. The caller creates it, sets completion and context, opens
// its session and calls SendRequest; from then on the object belongs to itself. Its
// completion routine runs exactly once: on the downloader thread, or at once on the
// caller's thread when the request cannot even start. Returning true from the
// completion deletes the object.
#include "TransferLimits.h"

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <string>

class AsyncWinHttp {
public:
  using Completion = bool (*)(AsyncWinHttp* transfer);

  AsyncWinHttp() = default;
  virtual ~AsyncWinHttp();
  AsyncWinHttp(const AsyncWinHttp&) = delete;
  AsyncWinHttp& operator=(const AsyncWinHttp&) = delete;

  void SetCompletion(Completion completion) { m_completion = completion; }
  void SetContext(void* context) { m_context = context; }

  // Agent "Asynchronous WinHTTP/1.0", connect time-out 10 s. False when libcurl cannot
  // give a handle; SendRequest then fails at once.
  bool OpenSession();
  // Before SendRequest; a page picture's limits unless set.
  void SetLimits(TransferLimits limits) { m_limits = limits; }
  void SendRequest(const std::wstring& url);
  // Before SendRequest: the body goes to this file as it arrives, through "<path>.part",
  // which replaces the file only when the transfer ends well. When the file cannot be
  // written, the body is kept in memory instead and StoreError says why.
  void SetBodyFile(const std::string& path) { m_bodyFile = path; }

  bool Failed() const { return m_failed; }
  const std::wstring& ErrorText() const { return m_errorText; }
  void* Context() const { return m_context; }
  // Null when the transfer failed, the body was empty or went to its file.
  const std::string* Body() const { return m_body.get(); }
  // The errno that kept the body from its file; 0 when it is there (or none was asked).
  int StoreError() const { return m_storeError; }

private:
  friend class CDownloadThread;

  // False after recording the failed step; the caller then closes at once.
  bool StartRequest(const std::string& url);
  bool FailStep(long error);
  // Downloader thread: libcurl's write and header routines, and the end of the transfer.
  static size_t WriteBody(char* data, size_t size, size_t count, void* user);
  static size_t ReadHeader(char* data, size_t size, size_t count, void* user);
  void OnHeader();
  void AppendData(const char* buffer, std::uint32_t length);
  void OnDone(CURLcode result);
  void LogCut(CURLcode result);
  // Body file steps; a write that fails moves what was written into memory.
  // Bytes that reached the file.
  std::uint32_t StoreChunk(const char* buffer, std::uint32_t length);
  void KeepChunk(const char* buffer, std::uint32_t length);
  void KeepInMemory(int error);
  void FinishFile();
  void DropFile();
  // Opens a part file of the body file that no other transfer under way writes.
  void OpenPart();
  void Close();

  TransferLimits m_limits = kPageLimits;
  bool m_cut = false;  // the body passed its limit
  bool m_failed = false;
  std::wstring m_errorText;
  void* m_context = nullptr;
  CURL* m_session = nullptr;
  std::uint32_t m_chunkSize = 0;
  std::uint32_t m_total = 0;
  std::string m_data;
  std::string m_bodyFile;
  std::string m_partFile;  // claimed while open
  int m_fileFd = -1;
  int m_storeError = 0;
  bool m_bodyLost = false;  // what reached the file could not be read back
  std::string m_stepName;
  Completion m_completion = nullptr;
  std::unique_ptr<std::string> m_body;
};
