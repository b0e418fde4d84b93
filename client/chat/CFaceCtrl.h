#pragma once
// The emoticon grid of the picker: 8 columns by 4 rows of 36-pixel cells, one picture per
// cell, read from a list file of the skin (one picture file name a line). A press on a cell
// with a picture sends "click" with the picture's index in wParam; so do Enter and Space on
// the cell the arrow keys moved to (framed once a key was pressed).
#include "CTileLayoutUI.h"

#include <string>
#include <vector>

class CFaceCtrl : public CTileLayoutUI {
public:
  static constexpr long kCell = 36;
  static constexpr int kColumns = 8;
  static constexpr int kRows = 4;
  static constexpr int kMaxPickRows = 5;
  static constexpr DWORD kGridColor = 0xFFDFE6F6;  // red 223, green 230, blue 246
  static constexpr DWORD kBackColor = 0xFFFFFFFF;
  static constexpr DWORD kCurrentColor = 0xFF2F80ED;

  CFaceCtrl();
  std::wstring GetClass() const override { return L"FaceCtrl"; }

  // Fills the grid from `folder` + `name` in the skin folder (or the skin archive);
  // `folder` ends with "/" and prefixes every picture path.
  void LoadConfig(const std::wstring& folder, const std::wstring& name);
  // The picture paths the list names, in order; empty (with a log line) when the list is
  // missing or unreadable.
  static std::vector<std::wstring> ReadFaceList(const std::wstring& folder, const std::wstring& name);
  // The picture path of an emoticon; empty outside the list.
  std::wstring GetFacePath(int index) const;
  int GetFaceCount() const { return static_cast<int>(m_faces.size()); }
  // The index under a point of the window, or -1.
  int HitTest(POINT pt) const;
  // The cell the arrow keys are on.
  int GetCurrent() const { return m_current; }

  bool IsTabStop() const override { return IsActive() && IsKeyboardEnabled(); }
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(CRenderContext& rc) override;

private:
  static bool ReadList(const std::wstring& folder, const std::wstring& name, std::string& text);

  void OnKeyDown(WPARAM key);

  std::vector<std::wstring> m_faces;
  int m_current = 0;
  bool m_keyboard = false;
};
