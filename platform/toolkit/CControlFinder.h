#pragma once
// Finds a window's controls by their skin names for code that keeps typed pointers to
// them. A name the skin lacks (or a control of another class) is logged once and bound to
// a hidden stand-in of the right class that the finder owns, so no caller meets a null
// control and a broken skin still leaves a window that can be closed.
#include "CPaintManagerUI.h"

#include <memory>
#include <string>
#include <vector>

class CControlUI;

class CControlFinder {
public:
  // `owner` names the window in the log line ("ClassStudentDlg::InitWindow").
  explicit CControlFinder(const char* owner) : m_owner(owner) {}

  template <class T>
  T* Find(CPaintManagerUI& manager, const wchar_t* name) {
    if (auto* found = dynamic_cast<T*>(manager.FindControl(name)))
      return found;
    auto standIn = std::make_unique<T>();
    T* control = standIn.get();
    Adopt(std::move(standIn), name);
    return control;
  }
  // Find into a typed pointer.
  template <class T>
  void Bind(CPaintManagerUI& manager, const wchar_t* name, T*& slot) {
    slot = Find<T>(manager, name);
  }
  // How many names were missing.
  int Missing() const { return static_cast<int>(m_standIns.size()); }

private:
  void Adopt(std::unique_ptr<CControlUI> standIn, const wchar_t* name);

  const char* m_owner;
  std::vector<std::unique_ptr<CControlUI>> m_standIns;
};
