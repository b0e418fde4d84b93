#include "CTeacherInfoDlg.h"

#include "CLabelUI.h"
#include "DownFile.h"
#include "IsDecodablePicture.h"
#include "TextConv.h"
#include "UrlHelpers.h"

#include <filesystem>
#include <system_error>

void CTeacherInfoDlg::SetLesson(const std::string& name, const std::string& brief, const std::string& start,
                                const std::string& end) {
  m_lessonName = Utf8ToWide(name);
  m_lessonBrief = Utf8ToWide(brief);
  m_timeSegment = TimeSegment(Utf8ToWide(start), Utf8ToWide(end));
  if (IsOpen())
    Fill();
}

void CTeacherInfoDlg::SetTeacher(const std::string& photoUrl, const std::string& brief, const std::string& name) {
  m_teacherBrief = Utf8ToWide(brief);
  m_teacherName = Utf8ToWide(name);
  if (!photoUrl.empty()) {
    m_photoPath = GetCacheFilePath(photoUrl);
    std::error_code error;
    if (!m_photoPath.empty() && !std::filesystem::exists(m_photoPath, error))
      DownFile(photoUrl, nullptr, 0, 0, m_photoPath);
  }
  if (IsOpen())
    Fill();
}

std::wstring CTeacherInfoDlg::TimeSegment(const std::wstring& start, const std::wstring& end) {
  size_t space = end.find(L' ');
  std::wstring endTime = space == std::wstring::npos ? end : end.substr(space + 1);
  std::wstring segment = start + L" ~ " + endTime;
  if (segment.size() > static_cast<size_t>(kMaxSegment))
    segment.resize(kMaxSegment);
  return segment;
}

void CTeacherInfoDlg::InitWindow() {
  // The lesson's brief has no room in this layout: its row stays hidden.
  if (CControlUI* briefRow = FindControl(L"liveBriefLayout"))
    briefRow->SetVisible(false);
}

void CTeacherInfoDlg::Show(HWND parent, POINT point) {
  if (!EnsureCreated(parent))
    return;
  Fill();
  CWindowWnd* owner = CWindowWnd::FromHandle(m_parent);
  POINT screen = owner ? owner->ClientToScreen(point) : point;
  ShowAt(POINT{screen.x + 15, screen.y + 10}, kSize);
}

void CTeacherInfoDlg::Fill() {
  // The download may still be on its way, or may have brought something that is no
  // picture: the default picture stands in until a real photo is there.
  bool photo = !m_photoPath.empty() && IsDecodablePicture(m_photoPath);
  Bind<CControlUI>(L"ctrlTeacherPhoto")->SetBkImage(photo ? Utf8ToWide(m_photoPath) : kDefaultPhoto);
  SetLabel(Bind<CLabelUI>(L"lblTeacherName"), m_teacherName);
  SetLabel(Bind<CLabelUI>(L"lblTeacherBrief"), m_teacherBrief);
  SetLabel(Bind<CLabelUI>(L"lblTimeSegment"), m_timeSegment);
  SetLabel(Bind<CLabelUI>(L"lblLiveName"), m_lessonName);
  Bind<CLabelUI>(L"lblLiveBrief")->SetText(m_lessonBrief);
}

void CTeacherInfoDlg::SetLabel(CLabelUI* label, const std::wstring& text) {
  label->SetText(text);
  // The tooltip shows what the label cuts off, but no more than a screen can hold.
  label->SetToolTip(text.size() > kMaxToolTip ? text.substr(0, kMaxToolTip) + L"…" : text);
}

void CTeacherInfoDlg::OnClick(TNotifyUI& msg) {
  if (msg.pSender->GetName() != L"btnClose")
    return;
  CloseDialog();
  if (m_onClosed)
    m_onClosed();
}
