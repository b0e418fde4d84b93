/*
 * Gathers log files, crash dumps and settings into one ZIP and hands it to a detached upload.
 * UploadLogs lists the dumps, applies the throttle unless forced, collects the sources and calls
 * MakeLogZip, which replaces unreadable or still open files by copies before WriteZip packs them.
 * The settings are changed before packing, so the packed config.ini already shows the new values.
 * The dumps are deleted last, after the archive has been closed.
 */
#include "LogUpload.h"

#include "CDeploySettings.h"
#include "CSettings.h"
#include "CUpLoadLog.h"
#include "TextConv.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// UploadLogs passes at most 5 + 4 + 5 + 2 = 16 files, so this cap only matters to other callers of
// MakeLogZip.
constexpr std::size_t kMaxArchiveFiles = 20;
constexpr std::size_t kMaxDumps = 4;

// Nanoseconds of the file's birth, or of its last change where the file system keeps no
// birth time.
long long CreationTime(const std::string& path) {
  struct statx info {};
  // A file that cannot be examined gets time 0 and so sorts before the others.
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
    return 0;
  // The mask tells which fields the kernel really filled in; asking for the birth time does not
  // guarantee it.
  const statx_timestamp& time = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
  return time.tv_sec * 1000000000LL + time.tv_nsec;
}

std::string LocalTime(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

std::string BaseName(const std::string& path) {
  auto cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The file itself when it can be read; else (or for the log the writer keeps open) a copy
// in Temp. Empty when neither can be read.
std::string ReadableSource(const std::string& path, const std::string& tempFolder, bool copyFirst) {
  // The copy keeps the base name, so the entry in the archive is named the same whichever way the
  // file is read.
  if (!copyFirst) {
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
      std::fclose(file);
      return path;
    }
  }
  std::string copy = tempFolder + "/" + BaseName(path);
  std::error_code error;
  fs::copy_file(path, copy, fs::copy_options::overwrite_existing, error);
  return error ? std::string() : copy;
}

// False also when nothing could be read: libzip writes no file for an empty archive.
bool WriteZip(const std::string& archive, const std::vector<std::string>& sources) {
  if (sources.empty())
    return false;
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip)
    return false;
  for (const auto& source : sources) {
    // libzip reads the data only in zip_close, so each source file must stay in place until then.
    zip_source_t* data = zip_source_file(zip, source.c_str(), 0, -1);
    // Two folders may hold files of the same name; the later one is kept.
    if (!data || zip_file_add(zip, BaseName(source).c_str(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      // The archive takes over the source only when the add succeeds; after a failure it still
      // belongs to this function. Discarding then drops the archive without writing it.
      zip_source_free(data);
      zip_discard(zip);
      return false;
    }
  }
  return zip_close(zip) == 0;
}

}  // namespace

std::vector<std::string> FilesByCreation(const std::string& folder) {
  std::vector<std::pair<long long, std::string>> byTime;
  std::error_code error;
  // A folder that is missing or cannot be opened yields an empty loop and so an empty list, not an
  // exception.
  for (const auto& item : fs::directory_iterator(folder, error)) {
    if (item.is_regular_file(error))
      byTime.emplace_back(CreationTime(item.path().string()), item.path().string());
  }
  // Pairs compare by time first and by path second, which settles equal times.
  std::sort(byTime.begin(), byTime.end());
  std::vector<std::string> files;
  for (auto& [time, path] : byTime)
    files.push_back(std::move(path));
  return files;
}

std::vector<std::string> OldestFiles(const std::string& folder, std::size_t count) {
  std::vector<std::string> files = FilesByCreation(folder);
  if (files.size() > count)
    files.resize(count);
  return files;
}

// From 12:30 to 13:00 the numbers differ by 1300 - 1230 = 70, so an upload is due after 30
// minutes; from 12:00 to 12:59 they differ by 59 and it is not. A stamp later than now is never
// due.
bool IsLogUploadDue(long long now, long long last) { return now >= last && now - last >= 60; }

std::string MakeLogZip(const std::string& dataFolder, const std::vector<std::string>& files) {
  if (files.empty())
    return {};
  std::string tempFolder = dataFolder + "/Temp";
  std::error_code error;
  fs::create_directories(tempFolder, error);
  // The text after the last conversion is copied literally, giving for example
  // LumoraStu20240101_123005Log.zip.
  std::string archive = tempFolder + "/LumoraStu" + LocalTime("%Y%m%d_%H%M%SLog.zip");
  std::string ownLog = dataFolder + "/LumoraStu.log";
  std::vector<std::string> sources;
  for (std::size_t i = 0; i < files.size() && i < kMaxArchiveFiles; ++i) {
    std::string source = ReadableSource(files[i], tempFolder, files[i] == ownLog);
    if (!source.empty())
      sources.push_back(source);
  }
  if (!WriteZip(archive, sources)) {
    std::fprintf(stderr, "create zip failed!!!\n");
    fs::remove(archive, error);
    return {};
  }
  return archive;
}

void UploadLogs(const std::string& dataFolder, bool forced) {
  UploadLogs(dataFolder, forced, CDeploySettings::Get().LogUploadUrl());
}

void UploadLogs(const std::string& dataFolder, bool forced, const std::string& endpoint) {
  std::vector<std::string> dumps = FilesByCreation(dataFolder + "/crashDumps");
  // Only automatic uploads after a crash are throttled; a forced one neither waits for
  // nor moves the stamp.
  if (!forced) {
    if (dumps.empty())
      return;
    std::string now = LocalTime("%Y%m%d%H%M");
    std::string last = WideToUtf8(CSettings::GetString(SettingKey::UploadLogTime, L"0"));
    if (!IsLogUploadDue(std::atoll(now.c_str()), std::atoll(last.c_str())))
      return;
    // The stamp is set before packing and does not depend on how the upload ends, so a failed
    // upload also holds back the next automatic one.
    CSettings::SetString(SettingKey::UploadLogTime, Utf8ToWide(now));
    CSettings::SetInt(SettingKey::ShowPreview, 0);
  }

  std::vector<std::string> files = OldestFiles(dataFolder + "/logs", 5);
  files.insert(files.end(), dumps.begin(), dumps.begin() + std::min<std::size_t>(dumps.size(), kMaxDumps));
  for (const auto& file : OldestFiles(dataFolder + "/RtmpServerLogs", 5))
    files.push_back(file);
  files.push_back(dataFolder + "/LumoraStu.log");
  files.push_back(dataFolder + "/config.ini");

  std::string archive = MakeLogZip(dataFolder, files);
  if (!archive.empty() && !endpoint.empty())
    CUpLoadLog::Start(archive, endpoint);
  std::error_code error;
  // The worker reads the finished archive and not the dumps, so they can go while the upload still
  // runs. Those beyond the four packed go too.
  for (const auto& dump : dumps)
    fs::remove(dump, error);
}
