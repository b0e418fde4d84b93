#pragma once
// INI files with the semantics of the private-profile functions: case-insensitive
// sections and keys, a missing file reads as a file without keys, reads are cut to the
// caller's buffer length, and each write loads, changes and saves the file at once.
#include <cstddef>
#include <string>
#include <string_view>

class CIniFile {
public:
  // `bufferLength` counts characters including the terminator, so at most
  // bufferLength - 1 characters come back (the default is cut the same way).
  static std::wstring ReadString(const std::string& path, const char* section, const char* key,
                                 std::wstring_view defaultValue, std::size_t bufferLength);

  // The leading decimal number of the value (0 when it has none); `defaultValue` when
  // the key is absent.
  static int ReadInt(const std::string& path, const char* section, const char* key, int defaultValue);

  // Creates the file when its folder exists. Returns false when the file cannot be written.
  static bool WriteString(const std::string& path, const char* section, const char* key,
                          std::wstring_view value);
};
