#pragma once
// A modeless tool window of the classroom: created the first time it is shown and kept
// (hidden when closed) for as long as its owner object lives, so the classroom window can
// fill it at any time. Closing hides it; the classroom checks IsOpen before it delivers.
#include "CControlUI.h"
#include "WindowImplBase.h"

#include <memory>
#include <string>
#include <vector>

class CToolDialog : public WindowImplBase {
public:
  // Visible on the screen.
  bool IsOpen() const;
  // Hides the window (the desktop's close does the same).
  virtual void CloseDialog();

  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

protected:
  // Creates the tool window owned by `parent` when it does not exist; false when the skin
  // does not load.
  bool EnsureCreated(HWND parent);
  // Moves the window to `topLeft` (screen) at its skin's size, shows and raises it.
  void ShowAt(POINT topLeft, SIZE size);
  // Top-left of a window of `size` centred on the client area of `parent`, in screen
  // coordinates.
  static POINT CentreOnClient(HWND parent, SIZE size);
  // The control of that name and type; a missing one is replaced by a hidden stand-in
  // that the dialog owns, so callers never see null.
  template <class T>
  T* Bind(const wchar_t* name);

  HWND m_parent = nullptr;

private:
  std::vector<std::unique_ptr<CControlUI>> m_standIns;
};

template <class T>
T* CToolDialog::Bind(const wchar_t* name) {
  if (auto* found = dynamic_cast<T*>(FindControl(name)))
    return found;
  auto standIn = std::make_unique<T>();
  standIn->SetName(name);
  standIn->SetVisible(false);
  T* raw = standIn.get();
  m_standIns.push_back(std::move(standIn));
  return raw;
}
