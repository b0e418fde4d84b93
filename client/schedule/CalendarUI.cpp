/*
 * Builds a fixed grid of 42 day cells once and refills it for each month shown. SetDate works out
 * which day falls in which cell, and SetCell writes the texts and colours and records the cell in
 * m_dateMap. Markers, presses and the selected date all go through that map, so they find nothing
 * until SetDate has run. SetDate also wipes the markers, so they have to be set after it.
 */
#include "CalendarUI.h"

#include "CButtonUI.h"
#include "CHorizontalLayoutUI.h"
#include "CLabelUI.h"
#include "CPaintManagerUI.h"
#include "CVerticalLayoutUI.h"
#include "CWindowWnd.h"
#include "LunarCalendar.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr long kDayRowHeight = 30;
constexpr long kLunarHeight = 22;
constexpr SIZE kMarkerSize{20, 30};
// The left inset of 20 balances the 20 wide marker on the right: in an 80 wide cell the number has
// 20 to 60 and is centred at 40.
constexpr RECT kDayTextInset{20, 8, 0, 0};

int ClampInt(int value, int low, int high) { return std::min(std::max(value, low), high); }

}  // namespace

CalendarUI::CalendarUI() {
  // The tm fields count years from 1900 and months from 0, hence the additions below.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  m_todayYear = local.tm_year + 1900;
  m_todayMonth = local.tm_mon + 1;
  m_todayDay = local.tm_mday;

  SetColumns(kColumns);
  SetItemSize(SIZE{kCellWidth, kCellHeight});
  // The limits are whole cells plus the border on both sides: 7 * 50 + 2 = 352 to 7 * 80 + 2 = 562
  // wide, and 326 to 362 high.
  SetMinWidth(kColumns * kMinCellWidth + 2 * kBorderWidth);
  SetMaxWidth(kColumns * kCellWidth + 2 * kBorderWidth);
  SetMinHeight(kHeaderHeight + kRows * kMinCellHeight + 2 * kBorderWidth);
  SetMaxHeight(kHeaderHeight + kRows * kCellHeight + 2 * kBorderWidth);
  SetInset(RECT{kBorderWidth, kBorderWidth + kHeaderHeight, kBorderWidth, kBorderWidth});
  SetBorderSize(kBorderWidth);
  SetBorderColor(kBorder);
  SetBkColor(kCellBack);
  for (int index = 0; index < kCells; ++index)
    m_cells[index] = BuildCell(index);
}

CalendarUI::Cell CalendarUI::BuildCell(int index) {
  Cell cell;
  auto* box = new CVerticalLayoutUI;
  box->SetFixedWidth(kCellWidth);
  box->SetFixedHeight(kCellHeight);
  // The cell takes every press itself, whichever part of it is under the pointer.
  box->SetMouseChildEnabled(false);
  auto* row = new CHorizontalLayoutUI;
  row->SetFixedHeight(kDayRowHeight);
  cell.day = new CLabelUI;
  cell.day->SetTextStyle(DT_CENTER | DT_SINGLELINE);
  cell.day->SetTextPadding(kDayTextInset);
  cell.day->SetFont(1);
  cell.marker = new CButtonUI;
  cell.marker->SetFixedWidth(kMarkerSize.cx);
  cell.marker->SetFixedHeight(kMarkerSize.cy);
  row->Add(cell.day);
  row->Add(cell.marker);
  cell.lunar = new CLabelUI;
  cell.lunar->SetFixedHeight(kLunarHeight);
  cell.lunar->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  cell.lunar->SetTextColor(kGreyText);
  box->Add(row);
  box->Add(cell.lunar);
  // An empty control takes the height left under the two texts: 60 - 30 - 22 = 8 in a full-size
  // cell, 2 in the lowest one.
  box->Add(new CControlUI);
  box->OnEvent += [this, index](TEventUI& event) { return OnCellEvent(index, event); };
  Add(box);
  cell.box = box;
  return cell;
}

// Fits whole cells into the given rectangle. At 500 wide, (500 - 2) / 7 gives 71, and the right
// edge moves in to 7 * 71 + 2 = 499. Below the minimum the cells stop shrinking, so 300 wide still
// yields 50 per cell and the calendar reaches 352, past the space it was given.
void CalendarUI::SetPos(RECT rc, bool needInvalidate) {
  long width = (rc.right - rc.left - 2 * kBorderWidth) / kColumns;
  long height = (rc.bottom - rc.top - 2 * kBorderWidth - kHeaderHeight) / kRows;
  SIZE cell{std::clamp(width, kMinCellWidth, kCellWidth), std::clamp(height, kMinCellHeight, kCellHeight)};
  SizeCells(cell);
  // The border runs round the cells, not round the pixels a division left over.
  rc.right = rc.left + kColumns * cell.cx + 2 * kBorderWidth;
  rc.bottom = rc.top + kHeaderHeight + kRows * cell.cy + 2 * kBorderWidth;
  CTileLayoutUI::SetPos(rc, needInvalidate);
}

void CalendarUI::SizeCells(SIZE cell) {
  // The constructor sets the full size and BuildCell the matching widths and inset, so an
  // unchanged size needs no work on the first call either.
  if (cell.cx == GetItemSize().cx && cell.cy == GetItemSize().cy)
    return;
  SetItemSize(cell);
  // The day number is centred over the cell beside its marker; a narrow cell has no room
  // to spare for that and centres it in what is left.
  RECT dayInset = kDayTextInset;
  if (cell.cx < kCellWidth)
    dayInset.left = 0;
  for (Cell& c : m_cells) {
    c.box->SetFixedWidth(cell.cx);
    c.box->SetFixedHeight(cell.cy);
    c.day->SetTextPadding(dayInset);
  }
}

void CalendarUI::SetToday(int year, int month, int day) {
  m_todayYear = year;
  m_todayMonth = month;
  m_todayDay = day;
}

void CalendarUI::GetToday(int& year, int& month, int& day) const {
  year = m_todayYear;
  month = m_todayMonth;
  day = m_todayDay;
}

void CalendarUI::SetDate(int year, int month, int day) {
  m_dateMap.clear();
  year = ClampInt(year, kMinYear, kMaxYear);
  month = ClampInt(month, 1, 12);
  // The day is cut to the length of the month already clamped above: 31 February 2023 becomes the
  // 28th.
  day = ClampInt(ClampInt(day, 1, 31), 1, GetDaysInMonth(year, month));
  // The shown month and the selected key have to be set before the loop, because SetCell compares
  // each day with them.
  m_year = year;
  m_month = month;
  m_day = day;
  m_selectedKey = DateKey(year, month, day);

  // Monday first: a month that begins on Sunday starts in the seventh cell.
  int weekday = GetFirstWeekday(year, month);
  // Gives the number of cells before the 1st, 0 to 6. With a Wednesday (3) it is 2, so cells 0 and
  // 1 take the last two days of the previous month and cell 2 the 1st. At most 6 + 31 = 37 cells
  // are used, so the six rows always suffice.
  int first = (weekday == 0 ? 7 : weekday) - 1;
  int prevYear = month == 1 ? year - 1 : year, prevMonth = month == 1 ? 12 : month - 1;
  int nextYear = month == 12 ? year + 1 : year, nextMonth = month == 12 ? 1 : month + 1;
  int prevDays = GetDaysInMonth(prevYear, prevMonth);
  int days = GetDaysInMonth(year, month);
  for (int index = 0; index < kCells; ++index) {
    if (index < first)
      SetCell(index, prevYear, prevMonth, prevDays - (first - 1 - index));
    else if (index < first + days)
      SetCell(index, year, month, index - first + 1);
    else
      SetCell(index, nextYear, nextMonth, index - first - days + 1);
  }
  NeedUpdate();
}

void CalendarUI::SetCell(int index, int year, int month, int day) {
  Cell& cell = m_cells[index];
  std::wstring text = GetLunarCellText(year, month, day);
  bool festival = IsFestivalText(text);
  bool shown = year == m_year && month == m_month;
  int key = DateKey(year, month, day);

  cell.marker->SetNormalImage(L"");
  cell.marker->SetToolTip(L"");
  cell.box->SetToolTip(L"");
  cell.box->SetBorderSize(kBorderWidth);
  cell.box->SetBorderColor(kBorder);
  cell.box->SetBkColor(shown ? kCellBack : kOtherMonthBack);
  cell.day->SetTextColor(shown ? kDayText : kGreyText);
  cell.day->SetText(std::to_wstring(day));
  cell.lunar->SetText(text);
  cell.lunar->SetTextColor(festival ? kFestivalText : kGreyText);
  // Comes after the normal background so that it wins, and it also applies to a grey day of a
  // neighbouring month.
  if (year == m_todayYear && month == m_todayMonth && day == m_todayDay)
    cell.box->SetBkColor(kTodayBack);
  if (shown && key == m_selectedKey)
    cell.box->SetBorderColor(kSelectedBorder);
  m_dateMap[key] = index;
}

bool CalendarUI::OnCellEvent(int index, TEventUI& event) {
  if (event.Type == UIEVENT_BUTTONDOWN) {
    // Selects before notifying, so that a receiver of "itemclick" reads the new date.
    SelectCell(index);
    SendNotify(L"itemclick", static_cast<WPARAM>(index));
    return false;
  }
  if (event.Type == UIEVENT_SETCURSOR && m_pManager) {
    m_pManager->SetCursor(static_cast<int>(CWindowWnd::Cursor::Hand));
    return false;
  }
  return true;
}

void CalendarUI::SelectCell(int index) {
  for (int other = 0; other < kCells; ++other)
    m_cells[other].box->SetBorderColor(other == index ? kSelectedBorder : kBorder);
  // Looks the map up backwards, from cell to date. Only the selection changes: after a press on a
  // grey day the shown month, and with it GetMonthKey, stays as it was.
  for (const auto& [key, cell] : m_dateMap)
    if (cell == index)
      m_selectedKey = key;
}

void CalendarUI::ClearMarkers() {
  for (Cell& cell : m_cells) {
    cell.marker->SetNormalImage(L"");
    cell.marker->SetToolTip(L"");
    cell.box->SetToolTip(L"");
  }
}

bool CalendarUI::SetDayMarker(int year, int month, int day, const std::wstring& picture, const std::wstring& tooltip) {
  int index = FindCell(DateKey(year, month, day));
  if (index < 0)
    return false;
  m_cells[index].marker->SetNormalImage(picture);
  m_cells[index].marker->SetToolTip(tooltip);
  // The box gets the tooltip as well, since its children are closed to the mouse.
  m_cells[index].box->SetToolTip(tooltip);
  return true;
}

int CalendarUI::FindCell(int dateKey) const {
  auto it = m_dateMap.find(dateKey);
  return it == m_dateMap.end() ? -1 : it->second;
}

std::wstring CalendarUI::GetSelectedDate(int& year, int& month, int& day) const {
  // Takes the key apart: 20240315 gives 2024, then 202403 % 100 = 3, then 15. Before the first
  // SetDate the key is 0, so all three are 0 and the name is empty.
  year = m_selectedKey / 10000;
  month = m_selectedKey / 100 % 100;
  day = m_selectedKey % 100;
  int index = FindCell(m_selectedKey);
  // The column gives the weekday, 1 for Monday to 7 for Sunday.
  return index < 0 ? std::wstring() : GetWeekdayName(index % kColumns + 1);
}

std::wstring CalendarUI::GetSelectedLunarText() const {
  return GetLunarDateText(m_selectedKey / 10000, m_selectedKey / 100 % 100, m_selectedKey % 100);
}

int CalendarUI::GetMonthKey(int offset) const {
  if (offset < -1 || offset > 1)
    return offset;
  // Counts months from zero so that a step across the year needs no special case: January 2024
  // with -1 is 2024 * 12 + 0 - 1 = 24287, which gives year 2023, remainder 11 and the key 202312.
  int index = m_year * 12 + (m_month - 1) + offset;
  return index / 12 * 100 + index % 12 + 1;
}

// These getters use at(), so a cell outside 0 to 41 throws std::out_of_range.
std::wstring CalendarUI::GetCellDayText(int cell) const { return m_cells.at(cell).day->GetText(); }
std::wstring CalendarUI::GetCellLunarText(int cell) const { return m_cells.at(cell).lunar->GetText(); }
DWORD CalendarUI::GetCellBorderColor(int cell) const { return m_cells.at(cell).box->GetBorderColor(); }
DWORD CalendarUI::GetCellBkColor(int cell) const { return m_cells.at(cell).box->GetBkColor(); }
DWORD CalendarUI::GetCellLunarColor(int cell) const { return m_cells.at(cell).lunar->GetTextColor(); }
const std::wstring& CalendarUI::GetCellMarker(int cell) const { return m_cells.at(cell).marker->GetNormalImage(); }
