#include "CFileDialog.h"

#include "CPaintManagerUI.h"
#include "CWindowWnd.h"

#include <QFileDialog>

std::wstring CFileDialog::FilterText(const std::wstring& filterName, const std::vector<std::wstring>& patterns) {
  std::wstring joined;
  for (const std::wstring& p : patterns) {
    // A pattern cannot close the filter's brackets or start another one.
    if (p.empty() || p.find_first_of(L"();") != std::wstring::npos)
      continue;
    joined += (joined.empty() ? L"" : L" ") + p;
  }
  if (joined.empty())
    joined = L"*";
  return filterName + L" (" + joined + L")";
}

bool CFileDialog::OpenFile(HWND owner, const std::wstring& title, const std::wstring& filterName,
                           const std::vector<std::wstring>& patterns, std::wstring& path) {
  CPaintManagerUI::EnsureApplication();
  CWindowWnd* ownerWnd = CWindowWnd::FromHandle(owner);
  QWidget* parent = ownerWnd ? static_cast<QWidget*>(ownerWnd->GetNativeWidget()) : nullptr;
  QString chosen = QFileDialog::getOpenFileName(parent, QString::fromStdWString(title), QString(),
                                                QString::fromStdWString(FilterText(filterName, patterns)));
  if (chosen.isEmpty())
    return false;
  path = chosen.toStdWString();
  return true;
}
