#pragma once
// Reads skin files: from the skin folder first, then from the packed archive ("DlgRes.zip")
// when one is configured. Names are relative to the folder; absolute paths are read as they
// are. Thread-safe.
#include <string>

class CResourceStore {
public:
  // The archive to fall back on; empty turns the fallback off.
  static void SetArchive(const std::wstring& zipPath);
  static std::wstring GetArchive();
  // The whole file; false when neither the folder nor the archive has it.
  static bool Read(const std::wstring& name, std::string& data);
  // The archive entry only (the face list of the emoticon picker reads it this way).
  static bool ReadFromArchive(const std::wstring& name, std::string& data);
};
