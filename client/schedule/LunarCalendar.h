#pragma once

#include <optional>
#include <string>

// Calendar arithmetic behind the month grid: Gregorian months, lunar dates with leap months,
// solar terms, festivals and the short text of each day cell. Months run 1..12, days 1..31;
// arguments out of range give the neutral result named at each function.
//
// Lunar dates exist from 30 January 1968 to the end of lunar year 2040, solar terms for
// 1970..2038. Outside those ranges the texts fall back as GetLunarCellText describes.

// A lunar date: month 1..12, negative for a leap month (-4 = the leap fourth month); day 1..30.
struct LunarDate {
    int month;
    int day;
};

// Days of the year before the 1st of the month; 0 for a month outside 2..12.
int GetDaysBeforeMonth(int year, int month);

// 28..31; 30 for a month outside 1..12.
int GetDaysInMonth(int year, int month);

// Weekday of the 1st of the month, 0 = Sunday .. 6 = Saturday (proleptic Gregorian calendar).
// The 1st of January for a month outside 1..12.
int GetFirstWeekday(int year, int month);

// Gregorian festival of the day ("元旦"), or empty.
std::wstring GetSolarFestival(int month, int day);

// Festival of a lunar date ("春节"); month is the plain month number 1..12. Empty when none.
std::wstring GetLunarFestival(int lunarMonth, int lunarDay);

// Solar term falling on the date ("立春"), or empty; always empty outside 1970..2038.
std::wstring GetSolarTerm(int year, int month, int day);

// The lunar date of a Gregorian date; nothing outside the lunar range or for an invalid date.
std::optional<LunarDate> ToLunarDate(int year, int month, int day);

// Text under the day number of a calendar cell: the first leap month's first day ("闰四月"),
// else a Gregorian festival, a lunar festival, a solar term, the month name on a month's first
// day ("六月"), the lunar day ("廿五"). Outside the lunar range only the Gregorian festival and
// the solar term remain; empty when neither applies or the date is invalid.
std::wstring GetLunarCellText(int year, int month, int day);

// Full lunar date of the selected day: "正月" / "闰二月" on a month's first day, else month
// and day ("腊月廿五", a leap month without "闰"). Empty outside the lunar range.
std::wstring GetLunarDateText(int year, int month, int day);

// Weekday name for 0..7: "星期日" at 0 and again at 7, so a Monday-first grid reads 1..7.
// Empty outside 0..7.
std::wstring GetWeekdayName(int index);

// Whether the text is exactly one of the Gregorian or lunar festival texts.
bool IsFestivalText(const std::wstring& text);
