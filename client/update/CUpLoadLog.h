#pragma once
// One log archive POSTed to the log upload endpoint on its own thread. The thread owns
// the task; a failure is only logged and the archive stays in "Temp".
#include <string>

class CUpLoadLog {
public:
  CUpLoadLog(std::string archivePath, std::string endpoint);

  // Starts DoWork on a new thread that owns the task, and returns.
  static void Start(std::string archivePath, std::string endpoint);

  // The POST: multipart "reqformat" = "plain" and "file" = the archive.
  void DoWork();

private:
  std::string m_archivePath;
  std::string m_endpoint;
};
