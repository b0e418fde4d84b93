#pragma once
// A classroom window on the offscreen platform, logged into the fake engine's room as
// student 5001, for the window's table tests.
#include "CData.h"
#include "ClassStudentDlg.h"
#include "FakeEngine.h"
#include "MemberRecord.h"
#include "MsgPayload.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class ClassWindowTest : public ::testing::Test {
public:
  void SetUp() override;
  void TearDown() override;

  // Dispatches WM_CLASS_COMMAND as the engine posts it.
  void Event(WPARAM event, MsgPayload payload);
  void Join(const MemberRecord& member);
  // The chat lines the window appended since the test began.
  std::vector<std::string> ChatLines() const;
  // The text of a notice box open now; empty when none is.
  std::wstring Notice() const;
  // Closes every notice box without its callback; returns how many there were.
  int CloseNotices();
  std::string Log() const;
  // The log written since the test (or its event) began.
  std::string NewLog() const { return Log().substr(m_logStart); }

  static MemberRecord Member(const std::string& key, const std::string& role, const std::string& userId,
                             const std::string& name, bool cam = false, bool mic = false);
  static MemberRecord Self() { return Member("k5001", "0", "5001", "小明"); }
  static MemberRecord Teacher(bool cam = true) { return Member("k1", "1", "1", "王老师", cam, true); }

  ClassStudentDlg& W() { return *m_window; }
  CClassControls& C() { return m_window->Controls(); }
  FakeRoom& Room() { return FakeEngine::Get().room; }

  std::unique_ptr<ClassStudentDlg> m_window;
  std::size_t m_logStart = 0;
};
