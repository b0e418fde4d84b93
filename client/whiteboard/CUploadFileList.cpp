/*
 * Builds a single-column list of file rows and turns mouse releases on them into picks. AddEntry
 * stores the file number in the row's tag and hooks the row's name and button to OnRelease, which
 * goes from the released part to its row, moves the selection and hands the number to the
 * callback.
 */
#include "CUploadFileList.h"

#include "CButtonUI.h"
#include "CHorizontalLayoutUI.h"
#include "CLabelUI.h"

CUploadFileList::CUploadFileList() { SetColumns(1); }

void CUploadFileList::DoInit() {
  // The lookup keeps a second call, or an entry 1 added earlier, from giving two rows.
  if (m_whiteboardEntry && !FindEntry(kWhiteboard))
    AddEntry(kWhiteboard, L"白板");
}

void CUploadFileList::SetWhiteboardEntry(bool shown) {
  if (m_whiteboardEntry && !shown)
    RemoveEntry(kWhiteboard);
  // Turning the entry on only sets the flag; the row itself is added by DoInit.
  m_whiteboardEntry = shown;
}

void CUploadFileList::AddEntry(int number, const std::wstring& name) {
  auto* entry = new CHorizontalLayoutUI;
  entry->SetFixedWidth(250);
  entry->SetFixedHeight(26);
  entry->SetInset(RECT{15, 0, 0, 15});
  entry->SetTag(static_cast<std::uintptr_t>(number));
  auto* label = new CLabelUI;
  label->SetFloat(true);
  label->SetFloatPos(RECT{0, 0, 230, 22});
  label->SetFixedWidth(230);
  label->SetFixedHeight(22);
  label->SetTextPadding(RECT{15, 0, 0, 0});
  label->SetTextColor(kNameColor);
  label->SetTextStyle(DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  label->SetText(name);
  label->SetUserData(L"select");
  auto* button = new CButtonUI;
  button->SetFloat(true);
  // Starts where the name ends (230) and stops at 247, inside the row's 250.
  button->SetFloatPos(RECT{230, 3, 247, 19});
  button->SetFixedWidth(17);
  button->SetFixedHeight(16);
  button->SetUserData(L"delete");
  button->SetVisible(!m_whiteboardEntry || number != kWhiteboard);
  // The name goes in first because NameOf takes child 0.
  entry->Add(label);
  entry->Add(button);
  for (CControlUI* part : {static_cast<CControlUI*>(label), static_cast<CControlUI*>(button)})
    part->OnEvent += [this](TEventUI& event) {
      if (event.Type == UIEVENT_BUTTONUP)
        OnRelease(event.pSender);
      return true;
    };
  Add(entry);
}

void CUploadFileList::RemoveEntry(int number) {
  if (CControlUI* entry = FindEntry(number)) {
    if (GetItemIndex(entry) == m_selected)
      m_selected = -1;
    Remove(entry);
  }
}

CControlUI* CUploadFileList::FindEntry(int number) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetItemAt(i)->GetTag() == static_cast<std::uintptr_t>(number))
      return GetItemAt(i);
  // With duplicate numbers the first row wins, so RemoveEntry takes out one row per call.
  return nullptr;
}

CControlUI* CUploadFileList::NameOf(int index) const {
  auto* entry = dynamic_cast<CContainerUI*>(GetItemAt(index));
  return entry ? entry->GetItemAt(0) : nullptr;
}

void CUploadFileList::OnRelease(CControlUI* part) {
  CControlUI* entry = part->GetParent();
  int index = GetItemIndex(entry);
  if (index < 0)
    return;
  if (part->GetUserData() == L"select") {
    // The old name is reset before the new one is coloured, so releasing on the selected name
    // again leaves it highlighted.
    if (auto* previous = dynamic_cast<CLabelUI*>(NameOf(m_selected)))
      previous->SetTextColor(kNameColor);
    m_selected = index;
    static_cast<CLabelUI*>(part)->SetTextColor(kSelectedColor);
  }
  if (m_onPick)
    m_onPick(static_cast<int>(entry->GetTag()));
}
