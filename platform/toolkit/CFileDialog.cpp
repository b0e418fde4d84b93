/*
 * Asks the user for one existing file through Qt's dialog, in the documents folder and with a name
 * filter built from the patterns. OpenFile first makes sure the application object exists, since
 * both the translator and the dialog depend on it. On cancel it returns false and leaves `path`
 * untouched.
 */
#include "CFileDialog.h"

#include "CPaintManagerUI.h"
#include "CWindowWnd.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTranslator>

// "Video" with "*.mp4", "a;b" and "*.mkv" gives "Video (*.mp4 *.mkv)"; if no pattern is left, "*"
// admits all files.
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
  InstallQtTranslation();
  CWindowWnd* ownerWnd = CWindowWnd::FromHandle(owner);
  QWidget* parent = ownerWnd ? static_cast<QWidget*>(ownerWnd->GetNativeWidget()) : nullptr;
  QString chosen = QFileDialog::getOpenFileName(parent, QString::fromStdWString(title),
                                                QString::fromStdWString(DocumentsFolder()),
                                                QString::fromStdWString(FilterText(filterName, patterns)));
  if (chosen.isEmpty())
    return false;
  path = chosen.toStdWString();
  return true;
}

std::wstring CFileDialog::DocumentsFolder() {
  QProcess query;
  query.start(QStringLiteral("xdg-user-dir"), {QStringLiteral("DOCUMENTS")});
  QString folder;
  // Blocks for two seconds at most. A missing tool, a failure or a folder that does not exist
  // leads to the home folder.
  if (query.waitForFinished(2000) && query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0)
    folder = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    folder = QDir::homePath();
  return folder.toStdWString();
}

void CFileDialog::InstallQtTranslation() {
  // The static makes this run once per process; a failed load is not tried again.
  static bool installed = [] {
    auto* translator = new QTranslator(QCoreApplication::instance());
    bool loaded = translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    return loaded && QCoreApplication::installTranslator(translator);
  }();
  (void)installed;
}
