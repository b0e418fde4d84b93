/*
 * The window offers the first m_count lines and keeps m_current as the line in use. Both can be
 * set before the window exists; Show then applies them to the controls. A pick by the user arrives
 * through Notify, updates m_current and is posted to the parent, while a line set by SelectLine is
 * only marked.
 */
#include "CNetworkSwitchDlg.h"

#include "COptionUI.h"
#include "MsgPayload.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <algorithm>

namespace {
constexpr long kTitleHeight = 40;
constexpr long kLineHeight = 36;
constexpr long kBottomInset = 12;
}  // namespace

void CNetworkSwitchDlg::InitWindow() {
  for (int k = 0; k < kMaxLines; ++k)
    m_lines[k] = Bind<COptionUI>((L"optLine" + std::to_wstring(k)).c_str());
  ShowLines();
}

void CNetworkSwitchDlg::SetLineCount(int count) {
  m_count = std::clamp(count, 0, kMaxLines);
  if (GetHWND()) {
    ShowLines();
    // An open window keeps its top-left corner and only changes its height to fit the new count.
    if (IsOpen())
      ShowAt(POINT{GetWindowRect().left, GetWindowRect().top}, WindowSize());
  }
}

void CNetworkSwitchDlg::SelectLine(int index) {
  m_current = index;
  if (GetHWND())
    MarkCurrent();
}

void CNetworkSwitchDlg::Show(HWND parent, POINT anchor) {
  if (!EnsureCreated(parent))
    return;
  ShowLines();
  MarkCurrent();
  SIZE size = WindowSize();
  // The anchor is the right edge: with anchor.x 600 and a width of 220 the window starts at 380.
  ShowAt(POINT{anchor.x - size.cx, anchor.y}, size);
}

void CNetworkSwitchDlg::ShowLines() {
  for (int k = 0; k < kMaxLines; ++k)
    m_lines[k]->SetVisible(k < m_count);
}

void CNetworkSwitchDlg::MarkCurrent() {
  // The group's selection changes quietly: selecting the line in use is no choice.
  if (m_current >= 0 && m_current < m_count)
    m_lines[m_current]->Selected(true, false);
  else
    for (COptionUI* line : m_lines)
      line->Selected(false, false);
}

SIZE CNetworkSwitchDlg::WindowSize() const {
  // Three lines give 40 + 3 * 36 + 12 = 160; a count of 0 still leaves room for one line.
  return SIZE{kWidth, kTitleHeight + std::max(m_count, 1) * kLineHeight + kBottomInset};
}

void CNetworkSwitchDlg::Notify(TNotifyUI& msg) {
  if (msg.sType == L"selectchanged")
    OnSelectChanged();
  CToolDialog::Notify(msg);
}

void CNetworkSwitchDlg::OnSelectChanged() {
  for (int k = 0; k < m_count; ++k) {
    // Picking the line already in use posts nothing, because its index equals m_current.
    if (!m_lines[k]->IsSelected() || k == m_current)
      continue;
    m_current = k;
    auto payload = std::make_unique<MsgPayload>();
    payload->i0 = k;
    PostMessage(m_parent, WM_MAIN_COMMAND, kLineCommand, std::move(payload));
    return;
  }
}

void CNetworkSwitchDlg::OnClick(TNotifyUI& msg) {
  if (msg.pSender->GetName() == L"btnClose")
    Close(kClosedResult);
}
