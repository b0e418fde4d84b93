/*
 * Takes the classroom window's keys, numbered commands, voice upload results and microphone level,
 * and turns them into calls on the window, the room session or the settings. OnMainCommand checks
 * the number and the room before Dispatch picks the target, and swaps a null payload for an empty
 * one, so Dispatch can read its fields freely. The room is fetched from CData at each use, because
 * there may be none.
 */
#include "CMainCommandHandler.h"

#include "CButtonUI.h"
#include "CData.h"
#include "CFlexTextWriter.h"
#include "CLogFile.h"
#include "COptionUI.h"
#include "CSettings.h"
#include "ClassStudentDlg.h"
#include "TextConv.h"
#include "UrlHelpers.h"
#include "WinApi.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

constexpr int kChatClosedNoticeSeconds = 3;

constexpr long kMicMinWidth = 15;
constexpr long kMicMaxWidth = 51;
}  // namespace

bool CMainCommandHandler::OnKeyDown(WPARAM key) {
  CClassControls& c = m_window.Controls();
  if (key == VK_RETURN) {
    // A button the keyboard is on takes its own Enter; anywhere else Enter sends the line.
    if (dynamic_cast<CButtonUI*>(m_window.GetPaintManagerUI().GetFocus()))
      return false;
    // A banned member's Enter is not taken at all, and this test comes first, so the notice about
    // closed chat does not appear for them.
    if (CData::Instance().GetSelfMember().chatBanned)
      return false;
    if (!m_window.State().chatEnabled) {
      // The send button is greyed out; Enter says why nothing is sent.
      m_window.ShowNotice(L"老师已关闭文字聊天，暂时不能发送消息", kChatClosedNoticeSeconds);
      return true;
    }
    // In voice mode the send button is hidden: Enter then sends nothing but still counts as taken.
    if (c.btnSendChat->IsEnabled() && c.btnSendChat->IsVisible())
      c.btnSendChat->Activate();
    return true;
  }
  if (key == VK_ESCAPE && c.btnFullScreen->IsSelected()) {
    c.btnFullScreen->Selected(false);
    return true;
  }
  return false;
}

void CMainCommandHandler::OnMainCommand(WPARAM command, const MsgPayload* payload) {
  if (command == 31 || command > kLastCommand) {
    TheLog().Write(2, "ClassStudentDlg::MessageHandler", "unknown WM_MAIN_COMMAND parameter cmd:%d",
                   static_cast<int>(command));
    return;
  }
  // Without a room, commands 0 to 30 are dropped unlogged, so a line choice (30) is not even
  // saved. Numbers 32 to 36 pass, which is why DecidePublish looks for the room itself.
  if (command < kFirstAlwaysHandled && !CData::Instance().GetRoom())
    return;
  static const MsgPayload kEmpty;
  Dispatch(command, payload ? *payload : kEmpty);
}

void CMainCommandHandler::Dispatch(WPARAM command, const MsgPayload& payload) {
  switch (command) {
    case kEmoticon:
      m_window.Chat().InsertEmoticon(payload.i0);
      break;
    case kQuizAnswer:
      m_window.Dialogs().QuizAnswered(payload);
      break;
    case kNetLine:
      SetNetLine(payload.i0);
      break;
    case kClassControlFile:
      TheLog().Write(1, "CMainCommandHandler::OnMainCommand", "class control file %s",
                     payload.s0.empty() ? "not downloaded" : "read");
      // An empty path leaves the control data in CData as it was.
      if (!payload.s0.empty())
        CData::Instance().SetXmlCtrl(payload.s0);
      break;
    case kPublishDecision:
      DecidePublish(payload.i0, payload.i1);
      break;
    case kLocalDocument:
      m_window.Documents().OnLocalDocument(payload);
      break;
    case kShowPage:
      m_window.Documents().ShowListPage();
      break;
    default:
      break;
  }
}

void CMainCommandHandler::SetNetLine(int line) {
  CSettings::SetInt(SettingKey::NetLine, line);
  if (CClassRoom* room = CData::Instance().GetRoom())
    room->SetNetLine(line, 0);
}

// Acts only when both flags agree; a mixed pair such as 1 and 0 does nothing.
void CMainCommandHandler::DecidePublish(int handUp, int publish) {
  CClassRoom* room = CData::Instance().GetRoom();
  if (!room)
    return;
  if (handUp && publish) {
    room->HandUp(true);
    m_window.State().handUpCountdown = ClassStudentDlg::kHandUpSeconds;
  } else if (!handUp && !publish) {
    room->AnswerInvitation(true, 0);
  }
}

void CMainCommandHandler::OnVoiceUploaded(const MsgPayload* payload) {
  ClassStudentDlg& window = m_window;
  // Comes before any test of the payload, so the button is usable again after a failure or a null
  // result too.
  window.Controls().btnSendMp3->SetEnabled(true);
  window.State().sendMp3DisabledTick = 0;
  if (!payload)
    return;
  if (!payload->s2.empty()) {
    window.ShowNotice(Utf8ToWide(payload->s2), 0);
    return;
  }
  // The address is escaped because a quote or ampersand in it would break the attribute.
  std::string clip = "<mp3 duration=\"" + std::to_string(payload->i0) + "\" source=\"" +
                     CFlexTextWriter::EscapeXml(payload->s1) + "\"/>";
  if (CClassRoom* room = CData::Instance().GetRoom())
    room->SendChat(CFlexTextWriter::WrapParagraph(clip), 0);
  // The clip is already here: keep it where playback looks for the address.
  std::error_code error;
  // The recording is removed only after a successful copy; the error_code overloads keep a failed
  // copy from throwing.
  std::string cached = GetCacheFilePath(payload->s1);
  if (!payload->s0.empty() && !cached.empty() &&
      std::filesystem::copy_file(payload->s0, cached, std::filesystem::copy_options::overwrite_existing, error))
    std::filesystem::remove(payload->s0, error);
}

// Level 50 of 100 gives 15 + 25 = 40. Level 71 already gives 15 + 36 = 51, and anything louder is
// clamped there. A scale of 0 or less returns 15 before the division.
long CMainCommandHandler::MicLevelWidth(double level, long scale) {
  if (scale <= 0)
    return kMicMinWidth;
  double width = kMicMinWidth + static_cast<long>(kMicMaxWidth * level / static_cast<double>(scale));
  return std::clamp(static_cast<long>(width), kMicMinWidth, kMicMaxWidth);
}

bool CMainCommandHandler::FakeMicLevel() const {
  // Read once: the setting marks machines whose logs were asked for, where a live level
  // would only mislead.
  static const bool uploadLogSet = CSettings::GetString(SettingKey::UploadLogTime, L"0").size() > 4;
  // Mode 5 ignores the setting. The default "0" is one character long, so it fails the length
  // test.
  int mode = CData::Instance().GetLiveMode();
  return (uploadLogSet && mode == 1) || mode == 5;
}

void CMainCommandHandler::OnMicLevel(WPARAM level, LPARAM scale) {
  double x = static_cast<double>(level);
  // The generated level runs from 10 to 69 and still goes through the given scale: with 100 the
  // bar moves between 20 and 50.
  if (FakeMicLevel())
    x = GetTickCount() % 60 + 10;
  m_window.Controls().micStateCtrl->SetFixedWidth(MicLevelWidth(x, static_cast<long>(scale)));
}
