#pragma once
// The emoticon picker: a small popup with the emoticon grid. A pick, or a click anywhere
// else (the picker loses activation), closes it; after a pick its parent gets
// WM_MAIN_COMMAND 0 with the emoticon's index in i0. Deletes itself when its window is gone.
#include "WindowImplBase.h"

class CFaceCtrl;

class CFaceSelDlg : public WindowImplBase {
public:
  static constexpr WPARAM kPickedCommand = 0;
  static constexpr long kWidth = 291;
  static constexpr long kHeight = 147;
  static constexpr wchar_t kFaceFolder[] = L"face/";
  static constexpr wchar_t kFaceList[] = L"list.txt";

  explicit CFaceSelDlg(HWND parent) : m_parent(parent) {}

  // Opens the picker with its bottom-left corner at `anchor` (screen coordinates); null when
  // the window cannot be made.
  static CFaceSelDlg* Open(HWND parent, POINT anchor);

  CFaceCtrl* Grid() const { return m_grid; }
  int GetPicked() const { return m_picked; }

  std::wstring GetSkinFile() override { return L"FaceSelDlg.xml"; }
  std::wstring GetWindowClassName() const override { return L"CFaceSelDlg"; }
  CControlUI* CreateControl(const std::wstring& className) override;
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

protected:
  void OnFinalMessage(HWND hwnd) override;

private:
  HWND m_parent;
  CFaceCtrl* m_grid = nullptr;
  int m_picked = -1;
};
