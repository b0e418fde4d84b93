#pragma once
// The answer dialog of a quiz: up to four options of one group and OK. The chosen answer
// goes to the owner as WM_MAIN_COMMAND 1 (i0 = 0, i1 = question type, i2 = options shown,
// s0 = answer text), then the dialog closes.
#include "CToolDialog.h"

#include <array>

class COptionUI;

class CChooseTestDlg : public CToolDialog {
public:
  static constexpr SIZE kSize{300, 180};
  static constexpr long kOptionWidth = 50;
  static constexpr WPARAM kAnswerCommand = 1;

  // Creates the window when needed, clears the choice and shows the question of `type`
  // with `offered` options (0: all of the type).
  void Show(HWND parent, int type, int offered = 0);
  int GetType() const { return m_type; }

  std::wstring GetSkinFile() override { return L"ChooseTestDlg.xml"; }
  std::wstring GetWindowClassName() const override { return L"CChooseTestDlg"; }
  void InitWindow() override;
  void OnClick(TNotifyUI& msg) override;

private:
  void ApplyType(int offered);
  void Place();
  void Submit();
  // The first selected option that is shown, 0..3; -1 when none.
  int SelectedOption() const;

  std::array<COptionUI*, 4> m_options{};
  int m_type = 0;
  int m_shown = 0;
};
