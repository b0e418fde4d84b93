#pragma once
// The file list of a course file popup: one entry per file (its name, and a small button
// except for the whiteboard's entry, number 1, which a list of attachments does not have:
// there 1 is an attachment's id like any other). A release on an entry's name or button
// reports the entry's number; a release on the name also selects it.
#include "CTileLayoutUI.h"

#include <functional>
#include <string>

class CUploadFileList : public CTileLayoutUI {
public:
  static constexpr DWORD kNameColor = 0xFF3D4B5E;
  static constexpr DWORD kSelectedColor = 0xFF1367A8;
  static constexpr int kWhiteboard = 1;

  CUploadFileList();
  std::wstring GetClass() const override { return L"UploadFileList"; }

  void SetOnPick(std::function<void(int number)> onPick) { m_onPick = std::move(onPick); }
  void AddEntry(int number, const std::wstring& name);
  void RemoveEntry(int number);
  // The entry of a file number, or null.
  CControlUI* FindEntry(int number) const;
  int GetSelectedIndex() const { return m_selected; }

  // The whiteboard's entry comes with the list unless it is turned off.
  void DoInit() override;
  void SetWhiteboardEntry(bool shown);

private:
  void OnRelease(CControlUI* part);
  CControlUI* NameOf(int index) const;

  std::function<void(int)> m_onPick;
  bool m_whiteboardEntry = true;
  int m_selected = -1;
};
