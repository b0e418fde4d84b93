/*
 * Shows a popup list with one row per microphone and stores the clicked row's number as
 * SettingKey::Mp3Mic. ShowAt creates the window on the heap, InitWindow fills the skin's micList,
 * and Notify saves the click and closes. Rows keep the order of the vector, so a row number is
 * also the index that SelectedMicrophone uses.
 */
#include "CMicSelectDlg.h"

#include "CListLabelElementUI.h"
#include "CListUI.h"
#include "CSettings.h"
#include "TextConv.h"
#include "WindowStyles.h"

namespace {
constexpr int kWidth = 220;
constexpr int kMinHeight = 80;
constexpr int kRowsInMinHeight = 3;
constexpr int kFrame = 10;
}  // namespace

CaptureDevice CMicSelectDlg::SelectedMicrophone(const std::vector<CaptureDevice>& microphones) {
  int saved = CSettings::GetInt(SettingKey::Mp3Mic, 0);
  if (saved < 0 || saved >= static_cast<int>(microphones.size())) {
    if (saved != 0)
      CSettings::SetInt(SettingKey::Mp3Mic, 0);
    saved = 0;
  }
  return microphones.empty() ? CaptureDevice() : microphones[static_cast<size_t>(saved)];
}

// Three rows or fewer get 80; four get 22 * 4 + 10 = 98.
int CMicSelectDlg::HeightFor(int count) { return count > kRowsInMinHeight ? kRowHeight * count + kFrame : kMinHeight; }

CMicSelectDlg* CMicSelectDlg::ShowAt(HWND owner, POINT point, std::vector<CaptureDevice> microphones) {
  // Taken before the vector is moved into the picker, after which its size cannot be relied on.
  int height = HeightFor(static_cast<int>(microphones.size()));
  auto* picker = new CMicSelectDlg(std::move(microphones));
  if (!picker->Create(owner, L"选择麦克风", WS_POPUP, WS_EX_TOOLWINDOW, point.x - kWidth / 2, point.y - height, kWidth,
                      height)) {
    delete picker;
    return nullptr;
  }
  picker->ShowWindow(true);
  // The picker deletes itself in OnFinalMessage, so the caller must neither delete it nor use the
  // pointer once the window has closed.
  return picker;
}

void CMicSelectDlg::InitWindow() {
  auto* list = dynamic_cast<CListUI*>(FindControl(L"micList"));
  if (!list)
    return;
  for (const CaptureDevice& microphone : m_microphones) {
    auto* row = new CListLabelElementUI;
    row->SetText(Utf8ToWide(microphone.name));
    row->SetToolTip(Utf8ToWide(microphone.name));
    row->SetFixedHeight(kRowHeight);
    list->Add(row);
  }
  // Called for its side effect: an index out of range is reset to 0 before the next line reads it
  // back.
  SelectedMicrophone(m_microphones);
  list->SelectItem(CSettings::GetInt(SettingKey::Mp3Mic, 0), false);
}

void CMicSelectDlg::Notify(TNotifyUI& msg) {
  if (msg.sType == L"itemclick") {
    auto* list = dynamic_cast<CListUI*>(FindControl(L"micList"));
    int row = list ? list->GetItemIndex(msg.pSender) : -1;
    if (row >= 0) {
      CSettings::SetInt(SettingKey::Mp3Mic, row);
      Close();
      return;
    }
  }
  WindowImplBase::Notify(msg);
}

void CMicSelectDlg::OnFinalMessage(HWND) { delete this; }
