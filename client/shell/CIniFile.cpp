/*
 * Reads and writes single INI values by loading the whole file under a lock and parsing it with
 * SimpleIni. Both read methods share ReadRaw, which reports every failure as no value, so the
 * caller's default applies. WriteString holds one exclusive lock from reading to rewriting, so two
 * writers using this class cannot overwrite each other's changes. No parsed data is kept between
 * calls.
 */
#include "CIniFile.h"

#include "TextConv.h"

#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The private-profile functions serialise access to a file, also between processes
// (the mirror file is shared by every running client): an flock on the file itself,
// which is therefore rewritten in place.
class CLockedFile {
public:
  // Opening for writing does not truncate, because the old content must first be read under the
  // lock. If the lock fails, the descriptor is closed and IsOpen returns false.
  CLockedFile(const std::string& path, bool forWriting) {
    m_fd = forWriting ? open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)
                      : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0 && flock(m_fd, forWriting ? LOCK_EX : LOCK_SH) != 0) {
      close(m_fd);
      m_fd = -1;
    }
  }
  ~CLockedFile() {
    if (m_fd >= 0)
      close(m_fd);  // also releases the lock
  }
  CLockedFile(const CLockedFile&) = delete;
  CLockedFile& operator=(const CLockedFile&) = delete;

  bool IsOpen() const { return m_fd >= 0; }

  // The length of `text` doubles as the file offset, so it must be empty on entry. A 10,000-byte
  // file takes reads of 8192 and 1808 bytes and a final 0; an error gives -1 and thus false.
  bool ReadAll(std::string& text) const {
    char buffer[8192];
    ssize_t got;
    while ((got = pread(m_fd, buffer, sizeof(buffer), static_cast<off_t>(text.size()))) > 0)
      text.append(buffer, static_cast<std::size_t>(got));
    return got == 0;
  }

  // Loops because pwrite may store only part of the data.
  bool ReplaceAll(const std::string& text) const {
    std::size_t done = 0;
    while (done < text.size()) {
      ssize_t put = pwrite(m_fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
      if (put <= 0)
        return false;
      done += static_cast<std::size_t>(put);
    }
    // Cuts off the rest of a longer old file: writing 100 bytes over 120 would otherwise leave 20
    // stale bytes at the end.
    return ftruncate(m_fd, static_cast<off_t>(text.size())) == 0;
  }

private:
  int m_fd = -1;
};

// Shared by reading and writing so that both parse a file alike. Without multiple keys, the last
// of several equal keys counts; without spaces, entries are saved as key=value.
void Configure(CSimpleIniA& ini) {
  ini.SetUnicode(true);
  ini.SetSpaces(false);
  ini.SetMultiKey(false);
  ini.SetMultiLine(false);
}

std::optional<std::string> ReadRaw(const std::string& path, const char* section, const char* key) {
  CLockedFile file(path, false);
  std::string text;
  if (!file.IsOpen() || !file.ReadAll(text))
    return std::nullopt;
  CSimpleIniA ini;
  Configure(ini);
  if (ini.LoadData(text) < 0)
    return std::nullopt;
  const char* value = ini.GetValue(section, key, nullptr);
  if (!value)
    return std::nullopt;
  // The text is copied because `value` points into `ini`, which ends with this function.
  return std::string(value);
}

// A length of 10 leaves at most 9 characters. Zero is handled apart, since subtracting 1 from it
// would wrap to a huge limit.
std::wstring Cut(std::wstring text, std::size_t bufferLength) {
  std::size_t limit = bufferLength == 0 ? 0 : bufferLength - 1;
  if (text.size() > limit)
    text.resize(limit);
  return text;
}

}  // namespace

std::wstring CIniFile::ReadString(const std::string& path, const char* section, const char* key,
                                  std::wstring_view defaultValue, std::size_t bufferLength) {
  std::optional<std::string> value = ReadRaw(path, section, key);
  std::wstring text = value ? Utf8ToWide(*value) : std::wstring(defaultValue);
  return Cut(std::move(text), bufferLength);
}

int CIniFile::ReadInt(const std::string& path, const char* section, const char* key, int defaultValue) {
  std::optional<std::string> value = ReadRaw(path, section, key);
  if (!value)
    return defaultValue;
  // "12abc" gives 12 and "abc" gives 0; the default is used only when ReadRaw returns nothing.
  return static_cast<int>(std::strtol(value->c_str(), nullptr, 10));
}

bool CIniFile::WriteString(const std::string& path, const char* section, const char* key,
                           std::wstring_view value) {
  CLockedFile file(path, true);
  std::string text;
  if (!file.IsOpen() || !file.ReadAll(text))
    return false;
  CSimpleIniA ini;
  Configure(ini);
  if (ini.LoadData(text) < 0)
    return false;
  ini.SetValue(section, key, WideToUtf8(value).c_str());
  std::string updated;
  // The new text is built in memory first, so a failure here leaves the file as it was. False
  // leaves out the UTF-8 signature.
  if (ini.Save(updated, false) < 0)
    return false;
  return file.ReplaceAll(updated);
}
