#pragma once
// The teacher and the lesson: photo (downloaded once into the cache), name, brief, the
// lesson's name and its time segment. Opened beside the classroom's content.
#include "CToolDialog.h"

#include <functional>
#include <string>

class CLabelUI;

class CTeacherInfoDlg : public CToolDialog {
public:
  static constexpr SIZE kSize{451, 224};
  static constexpr long kMaxSegment = 511;
  static constexpr size_t kMaxToolTip = 300;
  static constexpr wchar_t kDefaultPhoto[] = L"teacher_default.png";

  // Lesson texts; the time segment is "start ~ end" with the end's date dropped.
  void SetLesson(const std::string& name, const std::string& brief, const std::string& start, const std::string& end);
  // Teacher texts; a photo address not in the cache yet is downloaded into it.
  void SetTeacher(const std::string& photoUrl, const std::string& brief, const std::string& name);
  // Opens the window 15 right of and 10 below `point` (the parent's client coordinates).
  void Show(HWND parent, POINT point);
  // Runs after the dialog's own close button closed it.
  void SetOnClosed(std::function<void()> onClosed) { m_onClosed = std::move(onClosed); }

  // "start ~ end" with the part of the end after its first space, at most kMaxSegment
  // characters.
  static std::wstring TimeSegment(const std::wstring& start, const std::wstring& end);

  const std::string& GetPhotoPath() const { return m_photoPath; }
  const std::wstring& GetTimeSegment() const { return m_timeSegment; }

  std::wstring GetSkinFile() override { return L"TeacherInfoDlg.xml"; }
  std::wstring GetWindowClassName() const override { return L"CTeacherDlg"; }
  void InitWindow() override;
  void OnClick(TNotifyUI& msg) override;

private:
  // Puts the texts and the photo into the controls.
  void Fill();
  void SetLabel(CLabelUI* label, const std::wstring& text);

  std::string m_photoPath;
  std::wstring m_teacherName;
  std::wstring m_teacherBrief;
  std::wstring m_timeSegment;
  std::wstring m_lessonName;
  std::wstring m_lessonBrief;
  std::function<void()> m_onClosed;
};
