#pragma once
// The statistics of a quiz: how many answered and each option's share, one row per
// option with a bar, updated while answers arrive.
#include "CToolDialog.h"

#include <array>
#include <string>

class CLabelUI;
class CButtonUI;

class CAnswerStatDlg : public CToolDialog {
public:
  static constexpr SIZE kSize{300, 330};

  struct Counts {
    int total = 0;
    std::array<int, 4> options{};
  };

  // Creates the window when needed, shows it with no answers yet: the rows of `type`
  // (`offered` options, 0 = all of the type). `value` is the question value the answer
  // carried.
  void Show(HWND parent, int value, int type, int offered = 0);
  // New counts; a total of 0 (or less) changes nothing.
  void Update(const Counts& counts);
  int GetValue() const { return m_value; }

  // Share of `count` in `total` answers as the percent label shows it ("33.33%(1人)").
  static std::wstring PercentText(int count, int total);
  // Width of the bar for `count` of `total` in a track `available` wide: at least 1, at
  // most the track.
  static long BarWidth(int count, int total, long available);

  std::wstring GetSkinFile() override { return L"AnswerStatDlg.xml"; }
  std::wstring GetWindowClassName() const override { return L"CAnswerStatDlg"; }
  void InitWindow() override;
  void OnClick(TNotifyUI& msg) override;

private:
  struct Row {
    CControlUI* layout = nullptr;
    CLabelUI* answer = nullptr;
    CControlUI* bar = nullptr;
    CLabelUI* percent = nullptr;
    int count = 0;  // what the bar shows: count of whole
    int whole = 0;
  };

  void ApplyType(int offered);
  long TrackWidth(const Row& row) const;
  void ApplyBar(Row& row);

  std::array<Row, 4> m_rows;
  CLabelUI* m_count = nullptr;
  int m_type = 0;
  int m_value = 0;
};
