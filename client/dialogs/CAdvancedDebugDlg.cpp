/*
 * Shows connection diagnostics on tabbed pages and sends the room a numbered request for each
 * diagnostic button. Answers come back through SetBasicInfo and SetDiagnosticText, which drop them
 * while there is no window, so Show creates the window before it asks for anything. Diagnostic
 * text is turned into display markup first and then measured, so that its control is tall enough
 * for the page to scroll.
 */
#include "CAdvancedDebugDlg.h"

#include "CData.h"
#include "CDisplayMarkup.h"
#include "CLabelUI.h"
#include "CLogFile.h"
#include "COptionUI.h"
#include "CTextUI.h"
#include "TextConv.h"

#include <algorithm>

namespace {

struct Page {
  const wchar_t* tab;
  const wchar_t* layout;
};
// ShowSelectedPage walks this table with a fixed count of three, so a new page needs that count
// raised too. The order matters: the first selected tab wins.
const Page kPages[] = {{L"optBasicInfo", L"basicInfoPageLayout"},
                       {L"optConnectPool", L"connectPoolPageLayout"},
                       {L"optUser", L"userPageLayout"}};

struct Button {
  const wchar_t* name;
  int code;
};
const Button kButtons[] = {{L"btnGetMGSpeed", CAdvancedDebugDlg::kGatewaySpeed},
                           {L"btnGetUserBasicInfo", CAdvancedDebugDlg::kBasicInfo},
                           {L"btnGetUserDeviceInfo", CAdvancedDebugDlg::kDeviceInfo},
                           {L"btnGetUploadDocSpeed", CAdvancedDebugDlg::kUploadDocSpeed},
                           {L"btnSwitchUserDownStream", CAdvancedDebugDlg::kSwitchDownStream},
                           {L"btnSwitchUserUpStream", CAdvancedDebugDlg::kSwitchUpStream},
                           {L"btnGetUserConnInfo", CAdvancedDebugDlg::kConnectionInfo}};

}  // namespace

void CAdvancedDebugDlg::InitWindow() {
  m_connect = Bind<CTextUI>(L"txtConnect");
  m_debug = Bind<CTextUI>(L"txtDebug");
}

void CAdvancedDebugDlg::Show(HWND parent) {
  if (!EnsureCreated(parent))
    return;
  ShowSelectedPage();
  ShowAt(CentreOnClient(m_parent, kSize), kSize);
  Request(kConnectionInfo);
  Request(kBasicInfo);
}

void CAdvancedDebugDlg::Notify(TNotifyUI& msg) {
  // Both events can change which tab is selected; the base class still gets every message
  // afterwards.
  if (msg.sType == L"windowinit" || msg.sType == L"selectchanged")
    ShowSelectedPage();
  CToolDialog::Notify(msg);
}

void CAdvancedDebugDlg::ShowSelectedPage() {
  // Stays -1 when no tab is selected, and the second loop then hides every page, as no index
  // equals -1.
  int shown = -1;
  for (int k = 0; k < 3; ++k)
    if (shown < 0 && Bind<COptionUI>(kPages[k].tab)->IsSelected())
      shown = k;
  for (int k = 0; k < 3; ++k)
    Bind<CControlUI>(kPages[k].layout)->SetVisible(k == shown);
}

int CAdvancedDebugDlg::RequestCode(const std::wstring& buttonName) {
  for (const Button& button : kButtons)
    if (buttonName == button.name)
      return button.code;
  // The button codes start at 1, so 0 is free to mean "no request" and OnClick can test the result
  // directly.
  return 0;
}

void CAdvancedDebugDlg::OnClick(TNotifyUI& msg) {
  const std::wstring& name = msg.pSender->GetName();
  if (name == L"btnClose") {
    CloseDialog();
    return;
  }
  if (int code = RequestCode(name))
    Request(code);
}

void CAdvancedDebugDlg::Request(int code) {
  CClassRoom* room = CData::Instance().GetRoom();
  // Outside a class there is no room to ask: the click or the opening request is dropped silently.
  if (!room)
    return;
  room->DiagnosticRequest(code);
}

void CAdvancedDebugDlg::SetBasicInfo(const std::string& localIp, const std::string& proxy,
                                     const std::string& mediaGateway) {
  if (!GetHWND())
    return;
  CData& data = CData::Instance();
  MemberRecord self = data.GetSelfMember();
  // Before the room listed this student, the launch values name them.
  if (self.key.empty()) {
    self.key = data.GetUserId();
    self.name = data.GetDisplayName();
  }
  auto set = [this](const wchar_t* name, const std::string& text) {
    CLabelUI* label = Bind<CLabelUI>(name);
    label->SetText(Utf8ToWide(text));
    // The tooltip carries the same text, so a value too long for its label can still be read.
    label->SetToolTip(label->GetText());
  };
  set(L"lblUserID", self.key);
  set(L"lblUsername", self.name);
  set(L"lblRoomid", data.GetClassId());
  set(L"lblLocalIP", localIp);
  set(L"lblProxy", proxy);
  set(L"lblMGInfo", mediaGateway);
}

std::wstring CAdvancedDebugDlg::DiagnosticMarkup(const std::wstring& text) {
  // The engine's text is data: a "<" in it must not open a tag of the markup.
  std::wstring escaped = Utf8ToWide(CDisplayMarkup::Escape(WideToUtf8(text)));
  // Tags are added only after escaping; the other way round they would be escaped too and appear
  // as text. Carriage returns are dropped, so "\r\n" gives one line break.
  std::wstring body;
  for (wchar_t c : escaped) {
    if (c == L'\n')
      body += L"<n>";
    else if (c != L'\r')
      body += c;
  }
  return L"<f 0>" + body + L"</f>";
}

void CAdvancedDebugDlg::SetDiagnosticText(const std::string& text) {
  if (!GetHWND())
    return;
  std::wstring wide = Utf8ToWide(text);
  std::wstring markup = DiagnosticMarkup(wide);
  SetScrollingText(m_debug, markup);
  // The search runs on the plain text, before markup. A matching text replaces the content of both
  // controls; any other leaves m_connect as it was.
  if (wide.find(L"上行") != std::wstring::npos)
    SetScrollingText(m_connect, markup);
}

void CAdvancedDebugDlg::SetScrollingText(CTextUI* text, const std::wstring& markup) {
  text->SetText(markup);
  CControlUI* page = text->GetParent();
  // A page not laid out yet has no width, so the dialog's width less 40 stands in: 520 - 40 = 480.
  long width = page && page->GetWidth() > 0 ? page->GetWidth() : kSize.cx - 40;
  long height = text->MeasureText(width).cy;
  // Never lower than the page: a text measuring 900 in a page of 300 gets 900, one measuring 50
  // gets 300.
  text->SetFixedHeight(std::max(height, page ? page->GetHeight() : 0L));
}
