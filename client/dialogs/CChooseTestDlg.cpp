/*
 * Show fills the reused window for one question and remembers the type and the number of options
 * shown; a later OK click makes Submit read both back. Submit posts them with the chosen option's
 * answer text to the parent and hides the dialog. CQuizType supplies the labels, answers and
 * counts.
 */
#include "CChooseTestDlg.h"

#include "COptionUI.h"
#include "CQuizType.h"
#include "MsgPayload.h"
#include "WinApi.h"
#include "WinMessages.h"

void CChooseTestDlg::InitWindow() {
  // Control names count from 1 while indexes count from 0: m_options[0] is "optSelect1".
  for (int k = 0; k < CQuizType::kMaxOptions; ++k)
    m_options[k] = Bind<COptionUI>((L"optSelect" + std::to_wstring(k + 1)).c_str());
}

void CChooseTestDlg::Show(HWND parent, int type, int offered) {
  if (!EnsureCreated(parent))
    return;
  for (COptionUI* option : m_options)
    option->Selected(false, false);
  m_type = type;
  ApplyType(offered);
  Place();
}

void CChooseTestDlg::ApplyType(int offered) {
  m_shown = CQuizType::ShownOptions(m_type, offered);
  if (CQuizType::OptionCount(m_type) == 0)
    return;  // a type without texts keeps the dialog as it was
  for (int k = 0; k < CQuizType::kMaxOptions; ++k) {
    COptionUI* option = m_options[k];
    option->SetText(CQuizType::OptionText(m_type, k));
    if (!CQuizType::IsTwoWay(m_type))
      option->SetFixedWidth(kOptionWidth);
    option->SetVisible(k < m_shown);
  }
}

void CChooseTestDlg::Place() {
  POINT topLeft = CentreOnClient(m_parent, kSize);
  // CentreOnClient gives (0, 0) for a parent it cannot resolve. That, or a centred position
  // touching the left or top screen edge, falls back to the middle of the work area.
  if (topLeft.x <= 0 || topLeft.y <= 0) {
    RECT work = GetMonitorWorkArea();
    topLeft = POINT{(work.left + work.right - kSize.cx) / 2, (work.top + work.bottom - kSize.cy) / 2};
  }
  ShowAt(topLeft, kSize);
}

int CChooseTestDlg::SelectedOption() const {
  // An option that is selected but hidden does not count as a choice.
  for (int k = 0; k < CQuizType::kMaxOptions; ++k)
    if (m_options[k]->IsSelected() && m_options[k]->IsVisible())
      return k;
  return -1;
}

void CChooseTestDlg::OnClick(TNotifyUI& msg) {
  const std::wstring& name = msg.pSender->GetName();
  if (name == L"btnClose")
    CloseDialog();
  else if (name == L"btnOk")
    Submit();
}

void CChooseTestDlg::Submit() {
  int chosen = SelectedOption();
  if (chosen < 0)
    return;
  auto payload = std::make_unique<MsgPayload>();
  payload->i1 = m_type;
  payload->i2 = m_shown;
  payload->s0 = CQuizType::AnswerText(m_type, chosen);
  PostMessage(m_parent, WM_MAIN_COMMAND, kAnswerCommand, std::move(payload));
  CloseDialog();
}
