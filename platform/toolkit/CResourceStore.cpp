/*
 * Turns a skin file name into the file's bytes, trying the resolved path on disk before a zip
 * entry. The archive path is the only state kept between calls, guarded by a mutex. Each archive
 * lookup copies that path, then opens, reads and closes the zip on its own, so the lock is not
 * held during file access.
 */
#include "CResourceStore.h"

#include "CPaintManagerUI.h"
#include "TextConv.h"
#include "UILog.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

std::mutex g_mutex;
std::wstring g_archive;

}  // namespace

void CResourceStore::SetArchive(const std::wstring& zipPath) {
  std::lock_guard lock(g_mutex);
  g_archive = zipPath;
}

std::wstring CResourceStore::GetArchive() {
  std::lock_guard lock(g_mutex);
  return g_archive;
}

bool CResourceStore::Read(const std::wstring& name, std::string& data) {
  std::ifstream in(WideToUtf8(CPaintManagerUI::ResolvePath(name)), std::ios::binary);
  if (in) {
    std::ostringstream buffer;
    buffer << in.rdbuf();
    data = buffer.str();
    return true;
  }
  return !name.empty() && name.front() != L'/' && ReadFromArchive(name, data);
}

bool CResourceStore::ReadFromArchive(const std::wstring& name, std::string& data) {
  std::wstring archive = GetArchive();
  if (archive.empty())
    return false;
  int error = 0;
  zip_t* zip = zip_open(WideToUtf8(archive).c_str(), ZIP_RDONLY, &error);
  if (!zip) {
    UILog(2, "CResourceStore::ReadFromArchive", "archive %s cannot be opened (%d)", WideToUtf8(archive).c_str(), error);
    return false;
  }
  std::wstring entry = name;
  // Zip entries are stored with forward slashes, so a skin name such as face\1.png is looked up as
  // face/1.png.
  std::replace(entry.begin(), entry.end(), L'\\', L'/');
  zip_stat_t stat;
  zip_file_t* file = nullptr;
  // The size sets the buffer length, so an entry without a reported size is refused.
  bool ok = zip_stat(zip, WideToUtf8(entry).c_str(), ZIP_FL_NOCASE, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
            (file = zip_fopen(zip, WideToUtf8(entry).c_str(), ZIP_FL_NOCASE)) != nullptr;
  if (ok) {
    data.resize(static_cast<size_t>(stat.size));
    ok = zip_fread(file, data.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
    zip_fclose(file);
  }
  zip_close(zip);
  return ok;
}
