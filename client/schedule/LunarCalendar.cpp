/*
 * Converts Gregorian dates to lunar ones by table lookup and picks the text for calendar cells
 * from the result. ToLunarDate counts the days since the latest lunar new year, and
 * LunarDateInYear uses that count up month by month from the bit-packed year entry.
 * GetLunarCellText combines this with the festival and solar term lookups, where an empty string
 * means no match and lets the next rule try. The table-indexing helpers in the unnamed namespace
 * do no range checks, so their callers must. Apart from constant tables, the only state is the
 * list IsFestivalText builds on first use.
 */
#include "LunarCalendar.h"

#include "LunarTables.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

using namespace LunarTables;

struct Festival {
    int month;
    int day;
    const wchar_t* text;
};

constexpr const wchar_t* kWeekdayNames[] = {L"星期日", L"星期一", L"星期二", L"星期三",
                                            L"星期四", L"星期五", L"星期六", L"星期日"};
// Slot 0 is a filler so that a lunar day 1..30 indexes directly; kMonthNames does the same for
// months.
constexpr const wchar_t* kDayNames[] = {
    L"*",    L"初一", L"初二", L"初三", L"初四", L"初五", L"初六", L"初七", L"初八", L"初九", L"初十",
    L"十一", L"十二", L"十三", L"十四", L"十五", L"十六", L"十七", L"十八", L"十九", L"二十",
    L"廿一", L"廿二", L"廿三", L"廿四", L"廿五", L"廿六", L"廿七", L"廿八", L"廿九", L"三十"};
constexpr const wchar_t* kMonthNames[] = {L"*",    L"正月", L"二月", L"三月", L"四月", L"五月", L"六月",
                                          L"七月", L"八月", L"九月", L"十月", L"冬月", L"腊月"};
// Two names per Gregorian month, so month m owns slots 2m-2 and 2m-1: February has 立春 at 2 and 雨水
// at 3.
constexpr const wchar_t* kSolarTermNames[] = {
    L"小寒", L"大寒", L"立春", L"雨水", L"惊蛰", L"春分", L"清明", L"谷雨", L"立夏", L"小满", L"芒种", L"夏至",
    L"小暑", L"大暑", L"立秋", L"处暑", L"白露", L"秋分", L"寒露", L"霜降", L"立冬", L"小雪", L"大雪", L"冬至"};
constexpr const wchar_t* kLeapPrefix = L"闰";

constexpr Festival kSolarFestivals[] = {
    {1, 1, L"元旦"},   {2, 14, L"情人节"}, {3, 8, L"妇女节"}, {4, 1, L"愚人节"},  {5, 1, L"劳动节"},
    {5, 4, L"青年节"}, {6, 1, L"儿童节"},  {7, 1, L"建党节"}, {8, 1, L"建军节"},  {9, 10, L"教师节"},
    {10, 1, L"国庆节"}, {12, 24, L"圣诞节"},
};
constexpr Festival kLunarFestivals[] = {
    {1, 1, L"春节"},   {1, 15, L"元宵节"}, {2, 2, L"龙抬头"}, {5, 5, L"端午节"},
    {7, 7, L"七夕节"}, {8, 15, L"中秋节"}, {9, 9, L"重阳节"}, {12, 8, L"腊八节"},
};

constexpr int kDaysBeforeMonth[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool IsValidDate(int year, int month, int day)
{
    // The month test has to stay, because GetDaysInMonth answers 30 for a month that does not
    // exist.
    return month >= 1 && month <= 12 && day >= 1 && day <= GetDaysInMonth(year, month);
}

int DaysInYear(int year)
{
    return IsLeapYear(year) ? 366 : 365;
}

// 1 for 1 January.
int DayOfYear(int year, int month, int day)
{
    return GetDaysBeforeMonth(year, month) + day;
}

// Floor division, so that the weekday formula holds for years before 1 as well.
int FloorDiv(int a, int b)
{
    // Integer division truncates toward zero, so one is taken off when there is a remainder and
    // the signs differ: -1 / 4 gives 0, corrected to -1.
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

std::wstring FindFestival(const Festival* begin, const Festival* end, int month, int day)
{
    const auto found = std::find_if(begin, end, [&](const Festival& f) { return f.month == month && f.day == day; });
    return found == end ? std::wstring() : std::wstring(found->text);
}

int LunarMonthCount(std::uint32_t entry)
{
    return (entry >> 16) != 0 ? 13 : 12;
}

int LunarMonthLength(std::uint32_t entry, int monthIndex)
{
    // The first month is the highest used bit: bit 12 in a 13-month year, bit 11 otherwise. For
    // 0x209B5 (2023) the first three months read bits 12, 11 and 10, giving 29, 30 and 29 days.
    const int bit = LunarMonthCount(entry) - 1 - monthIndex;
    return (entry >> bit) & 1 ? 30 : 29;
}

// Month number for the k-th month (0-based) of a lunar year: negative for its leap month.
int NumberLunarMonth(std::uint32_t entry, int monthIndex)
{
    const int leap = static_cast<int>(entry >> 16);
    const int k = monthIndex + 1;
    // Months up to and including the leap month's namesake keep their position; later ones shift
    // back by one. With leap = 4, positions 4, 5, 6 become 4, -4, 5.
    if (leap == 0 || k <= leap) {
        return k;
    }
    return k == leap + 1 ? -leap : k - 1;
}

// elapsed: days since the lunar new year of yearIndex. Nothing past the year's last day; the
// tables chain (each year ends the day before the next one's new year), so that only happens
// after the last year.
std::optional<LunarDate> LunarDateInYear(int yearIndex, int elapsed)
{
    // Needs a valid yearIndex and elapsed >= 0. For 22 March 2023, elapsed is 81 - 22 = 59; taking
    // off 29 and 30 leaves 0 in the third month, which is the first day of leap month 2.
    const std::uint32_t entry = kLunarYears[yearIndex];
    for (int k = 0; k < LunarMonthCount(entry); ++k) {
        const int length = LunarMonthLength(entry, k);
        if (elapsed < length) {
            return LunarDate{NumberLunarMonth(entry, k), elapsed + 1};
        }
        elapsed -= length;
    }
    return std::nullopt;
}

int NewYearDayOfYear(int yearIndex)
{
    const int mmdd = kLunarNewYears[yearIndex];
    return DayOfYear(kFirstLunarYear + yearIndex, mmdd / 100, mmdd % 100);
}

std::wstring MonthName(int month)
{
    return month < 0 ? kLeapPrefix + std::wstring(kMonthNames[-month]) : kMonthNames[month];
}

}  // namespace

int GetDaysBeforeMonth(int year, int month)
{
    if (month < 2 || month > 12) {
        return 0;
    }
    // The leap day counts only from March on, since 29 February lies after the 1st of February.
    return kDaysBeforeMonth[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0);
}

int GetDaysInMonth(int year, int month)
{
    if (month < 1 || month > 12) {
        return 30;
    }
    return kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

int GetFirstWeekday(int year, int month)
{
    const int y = year - 1;
    // 365 ≡ 1 (mod 7): each year moves the weekday by one, each leap day by one more.
    const int shift = year + FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400);
    // The remainder can be negative for years before 1, hence the correction below. For January
    // 2024 the shift is 2024 + 505 - 20 + 5 = 2514, and 2514 % 7 = 1, a Monday.
    const int weekday = (GetDaysBeforeMonth(year, month) + shift) % 7;
    return weekday < 0 ? weekday + 7 : weekday;
}

std::wstring GetSolarFestival(int month, int day)
{
    return FindFestival(std::begin(kSolarFestivals), std::end(kSolarFestivals), month, day);
}

std::wstring GetLunarFestival(int lunarMonth, int lunarDay)
{
    return FindFestival(std::begin(kLunarFestivals), std::end(kLunarFestivals), lunarMonth, lunarDay);
}

std::wstring GetSolarTerm(int year, int month, int day)
{
    if (year < kFirstSolarTermYear || year > kLastSolarTermYear || month < 1 || month > 12) {
        return {};
    }
    const int entry = kSolarTerms[(year - kFirstSolarTermYear) * 12 + month - 1];
    // The high four bits count back from the 15th and the low four count forward. February 2024
    // holds 0xB4, so its terms fall on 15 - 11 = 4 and 15 + 4 = 19.
    if (day < 15 && day == 15 - (entry >> 4)) {
        return kSolarTermNames[2 * month - 2];
    }
    if (day > 15 && day == 15 + (entry & 0x0F)) {
        return kSolarTermNames[2 * month - 1];
    }
    return {};
}

std::optional<LunarDate> ToLunarDate(int year, int month, int day)
{
    if (!IsValidDate(year, month, day)) {
        return std::nullopt;
    }
    // January and February of the year after the last lunar year may still belong to it.
    const int index = year - kFirstLunarYear;
    // An index equal to kLunarYearCount is let through for early 2041, so the next condition must
    // test the index before it reads the new year table.
    if (index < 0 || index > kLunarYearCount) {
        return std::nullopt;
    }
    const int dayOfYear = DayOfYear(year, month, day);
    if (index < kLunarYearCount && dayOfYear >= NewYearDayOfYear(index)) {
        return LunarDateInYear(index, dayOfYear - NewYearDayOfYear(index));
    }
    if (index == 0) {
        return std::nullopt;
    }
    // Before new year the date belongs to the previous lunar year, so that Gregorian year's length
    // is added. 9 February 2024 gives 40 + 365 - 22 = 383, the last of lunar 2023's 384 days.
    return LunarDateInYear(index - 1, dayOfYear + DaysInYear(year - 1) - NewYearDayOfYear(index - 1));
}

std::wstring GetLunarCellText(int year, int month, int day)
{
    if (!IsValidDate(year, month, day)) {
        return {};
    }
    // Without a lunar date the lunar rules drop out and the others keep their order.
    const std::optional<LunarDate> lunar = ToLunarDate(year, month, day);
    // Tested before the festivals, so the start of a leap month wins even over a Gregorian
    // festival on the same day.
    if (lunar && lunar->day == 1 && lunar->month < 0) {
        return MonthName(lunar->month);
    }
    std::wstring text = GetSolarFestival(month, day);
    if (text.empty() && lunar) {
        // The sign is dropped because the festival table holds plain month numbers; a leap month
        // thus repeats its namesake's festivals.
        text = GetLunarFestival(std::abs(lunar->month), lunar->day);
    }
    if (text.empty()) {
        text = GetSolarTerm(year, month, day);
    }
    if (text.empty() && lunar) {
        text = lunar->day == 1 ? MonthName(lunar->month) : kDayNames[lunar->day];
    }
    return text;
}

std::wstring GetLunarDateText(int year, int month, int day)
{
    const std::optional<LunarDate> lunar = ToLunarDate(year, month, day);
    if (!lunar) {
        return {};
    }
    if (lunar->day == 1) {
        return MonthName(lunar->month);
    }
    return kMonthNames[std::abs(lunar->month)] + std::wstring(kDayNames[lunar->day]);
}

std::wstring GetWeekdayName(int index)
{
    if (index < 0 || index > 7) {
        return {};
    }
    return kWeekdayNames[index];
}

bool IsFestivalText(const std::wstring& text)
{
    // Built once, on the first call, by probing each month and day through the public lookups, so
    // new table entries are picked up without a change here. Empty results are skipped, which is
    // why empty text is not a festival.
    static const std::vector<std::wstring> festivals = [] {
        std::vector<std::wstring> list;
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= 31; ++d) {
                for (std::wstring name : {GetLunarFestival(m, d), GetSolarFestival(m, d)}) {
                    if (!name.empty()) {
                        list.push_back(std::move(name));
                    }
                }
            }
        }
        return list;
    }();
    return std::find(festivals.begin(), festivals.end(), text) != festivals.end();
}
