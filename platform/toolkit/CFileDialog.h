#pragma once
// The open-file dialog.
#include "UIDefs.h"

#include <string>
#include <vector>

class CFileDialog {
public:
  // Runs the dialog over `owner`, in Chinese and in the user's documents folder; true with
  // the chosen path, false when cancelled. `patterns` are like L"*.pdf"; they form one
  // filter named `filterName`.
  static bool OpenFile(HWND owner, const std::wstring& title, const std::wstring& filterName,
                       const std::vector<std::wstring>& patterns, std::wstring& path);
  // The dialog's filter text: "Documents (*.pdf *.doc)".
  static std::wstring FilterText(const std::wstring& filterName, const std::vector<std::wstring>& patterns);
  // The user's documents folder as `xdg-user-dir DOCUMENTS` names it; the home folder when
  // that names none that exists.
  static std::wstring DocumentsFolder();

private:
  // Qt's own texts of the dialog (buttons, columns, places) in Chinese, once per process.
  static void InstallQtTranslation();
};
