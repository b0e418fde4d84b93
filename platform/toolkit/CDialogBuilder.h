#pragma once
// Builds a control tree from a skin: an XML file with an optional <Window> element
// (size, mininfo, caption, sizebox), <Font>, <Default> and <Include> elements and the
// controls by class name. Class names the toolkit does not know go to the callback; a
// class nobody knows is skipped with a log line. Unknown attributes are ignored.
#include "UIDefs.h"

#include <string>

class CContainerUI;
class CControlUI;
class CPaintManagerUI;
namespace tinyxml2 {
class XMLDocument;
}

class CDialogBuilder {
public:
  // Loads `skinFile` (absolute, or relative to the skin folder). Returns the root control,
  // which the caller owns (usually handing it to CPaintManagerUI::AttachDialog), or null
  // after one log line naming the file and, for malformed XML, the parser's line.
  CControlUI* Create(const std::wstring& skinFile, IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                     CControlUI* parent = nullptr);
  // The same for XML held in memory; `sourceName` only names it in log lines.
  CControlUI* CreateFromString(const std::string& xml, IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                               CControlUI* parent = nullptr, const std::string& sourceName = "<memory>");
  // The reason of the last failure, as logged.
  const std::string& GetLastError() const { return m_lastError; }

  // A control of a built-in class, or null.
  static CControlUI* CreateBuiltin(const std::wstring& className);

private:
  struct TContext;
  CControlUI* Build(const std::string& xml, const std::string& sourceName, TContext& context);
  CControlUI* Walk(const tinyxml2::XMLDocument& doc, CContainerUI* parent, TContext& context,
                   const std::string& sourceName);
  CControlUI* Include(const std::string& source, CContainerUI* parent, TContext& context, const std::string& from);
  void Fail(const std::string& message);

  std::string m_lastError;
};
