#pragma once
// The open-file dialog.
#include "UIDefs.h"

#include <string>
#include <vector>

class CFileDialog {
public:
  // Runs the dialog over `owner`; true with the chosen path, false when cancelled.
  // `patterns` are like L"*.pdf"; they form one filter named `filterName`.
  static bool OpenFile(HWND owner, const std::wstring& title, const std::wstring& filterName,
                       const std::vector<std::wstring>& patterns, std::wstring& path);
  // The dialog's filter text: "Documents (*.pdf *.doc)".
  static std::wstring FilterText(const std::wstring& filterName, const std::vector<std::wstring>& patterns);
};
