#pragma once
// The month grid of the class list window: six weeks of seven day cells, Monday first.
// Each cell shows the day number, a marker picture for days with classes and the lunar or
// festival text. A press on a cell selects its date (also a grey day of a neighbouring
// month) and sends "itemclick".
#include "CTileLayoutUI.h"

#include <array>
#include <map>
#include <string>

class CButtonUI;
class CLabelUI;

class CalendarUI : public CTileLayoutUI {
public:
  static constexpr int kCells = 42;
  static constexpr int kColumns = 7;
  static constexpr int kRows = 6;
  // A cell's size follows the calendar's, between the least that shows its texts and the
  // size the skin was drawn for.
  static constexpr long kCellWidth = 80;
  static constexpr long kCellHeight = 60;
  static constexpr long kMinCellWidth = 50;
  static constexpr long kMinCellHeight = 54;
  static constexpr long kHeaderHeight = 0;
  static constexpr int kBorderWidth = 1;
  static constexpr int kMinYear = 2000;
  static constexpr int kMaxYear = 3000;

  static constexpr DWORD kCellBack = 0xFFFFFFFF;
  static constexpr DWORD kOtherMonthBack = 0xFFFFFFFF;
  static constexpr DWORD kTodayBack = 0xFF8FC7FF;
  static constexpr DWORD kBorder = 0xFFD4DBE3;
  static constexpr DWORD kSelectedBorder = 0xFF52A9FF;
  static constexpr DWORD kDayText = 0xFF333333;
  static constexpr DWORD kGreyText = 0xFF999999;
  static constexpr DWORD kFestivalText = 0xFFFF3333;

  // Today is the local date at construction; it does not move at midnight.
  CalendarUI();

  std::wstring GetClass() const override { return L"CalendarUI"; }
  void SetPos(RECT rc, bool needInvalidate = true) override;

  // Shows the month of the date (year clamped to 2000..3000, day to the month's length)
  // and selects the date.
  void SetDate(int year, int month, int day);
  // Removes every cell's marker picture and tooltip.
  void ClearMarkers();
  // False when the date is not one of the 42 cells.
  bool SetDayMarker(int year, int month, int day, const std::wstring& picture, const std::wstring& tooltip);
  // The selected date; the result is its weekday name.
  std::wstring GetSelectedDate(int& year, int& month, int& day) const;
  std::wstring GetSelectedLunarText() const;
  // Month key (year * 100 + month) of the shown month moved by -1, 0 or +1; any other
  // argument is returned as it is.
  int GetMonthKey(int offset) const;

  int GetShownYear() const { return m_year; }
  int GetShownMonth() const { return m_month; }
  int GetSelectedKey() const { return m_selectedKey; }
  void GetToday(int& year, int& month, int& day) const;
  // Replaces the construction date (the class list window and tests pass their clock).
  void SetToday(int year, int month, int day);

  // Texts of a cell, for the window's header and for tests.
  std::wstring GetCellDayText(int cell) const;
  std::wstring GetCellLunarText(int cell) const;
  DWORD GetCellBorderColor(int cell) const;
  DWORD GetCellBkColor(int cell) const;
  DWORD GetCellLunarColor(int cell) const;
  const std::wstring& GetCellMarker(int cell) const;
  // The cell of a date key, or -1.
  int FindCell(int dateKey) const;

  static int DateKey(int year, int month, int day) { return year * 10000 + month * 100 + day; }

private:
  struct Cell {
    CContainerUI* box = nullptr;
    CLabelUI* day = nullptr;
    CButtonUI* marker = nullptr;
    CLabelUI* lunar = nullptr;
  };

  Cell BuildCell(int index);
  void SizeCells(SIZE cell);
  void SetCell(int index, int year, int month, int day);
  bool OnCellEvent(int index, TEventUI& event);
  void SelectCell(int index);

  std::array<Cell, kCells> m_cells;
  std::map<int, int> m_dateMap;  // date key -> cell
  int m_todayYear = 0, m_todayMonth = 0, m_todayDay = 0;
  int m_year = 0, m_month = 0, m_day = 0;
  int m_selectedKey = 0;
};
