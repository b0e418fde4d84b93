#include "LunarCalendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct DayCase {
    int year;
    int month;
    int day;
    const wchar_t* cell;      // GetLunarCellText
    const wchar_t* fullDate;  // GetLunarDateText
};

// Priorities of the cell text, the full date, and the fallbacks outside the tables.
const std::vector<DayCase> kDayCases = {
    {2024, 2, 10, L"春节", L"正月"},            // new year: lunar festival over the month name
    {2024, 2, 9, L"三十", L"腊月三十"},
    {2023, 3, 22, L"闰二月", L"闰二月"},        // first day of a leap month
    {2023, 4, 20, L"谷雨", L"三月"},            // solar term over the month name
    {2020, 6, 21, L"夏至", L"五月"},
    {2020, 7, 21, L"六月", L"六月"},
    {2024, 2, 4, L"立春", L"腊月廿五"},
    {2024, 2, 14, L"情人节", L"正月初五"},      // Gregorian festival over the lunar day
    {2024, 1, 1, L"元旦", L"冬月二十"},
    {2024, 12, 24, L"圣诞节", L"冬月廿四"},
    {2024, 12, 25, L"廿五", L"冬月廿五"},
    {2024, 9, 17, L"中秋节", L"八月十五"},
    {2015, 2, 19, L"春节", L"正月"},            // lunar festival over a solar term (雨水)
    {2014, 9, 8, L"中秋节", L"八月十五"},       // ... and over 白露
    {2010, 2, 14, L"情人节", L"正月"},          // Gregorian festival over a lunar one
    {1976, 10, 8, L"中秋节", L"八月十五"},      // 15th of the leap eighth month
    {2009, 6, 27, L"端午节", L"五月初五"},      // fifth day of the leap fifth month
    {2009, 6, 23, L"闰五月", L"闰五月"},
    {1968, 1, 30, L"春节", L"正月"},            // first day of the tables
    {1968, 1, 29, L"", L""},                    // before them: no festival, no term table
    {1968, 1, 1, L"元旦", L""},
    {1969, 12, 24, L"圣诞节", L"冬月十六"},
    {2039, 2, 4, L"十二", L"正月十二"},         // lunar date, but no solar-term table
    {2041, 1, 31, L"廿九", L"腊月廿九"},        // last day of lunar year 2040
    {2041, 2, 1, L"", L""},
    {3000, 10, 1, L"国庆节", L""},
    {3000, 10, 2, L"", L""},
    {1900, 1, 1, L"元旦", L""},
    {2024, 2, 30, L"", L""},                    // invalid dates
    {2024, 4, 31, L"", L""},
    {2024, 0, 1, L"", L""},
    {2024, 13, 1, L"", L""},
    {2024, 1, 0, L"", L""},
    {2024, 1, 32, L"", L""},
};

TEST(LunarCalendar, CellAndFullDateTexts)
{
    for (const DayCase& c : kDayCases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        EXPECT_EQ(GetLunarCellText(c.year, c.month, c.day), c.cell);
        EXPECT_EQ(GetLunarDateText(c.year, c.month, c.day), c.fullDate);
    }
}

TEST(LunarCalendar, LeapMonthsShowOnTheirFirstDays)
{
    struct LeapCase {
        int year, month, day;
        int lunarMonth;
        const wchar_t* text;
        const wchar_t* secondDay;
    };
    const LeapCase cases[] = {
        {2020, 5, 23, -4, L"闰四月", L"四月初二"},
        {2023, 3, 22, -2, L"闰二月", L"二月初二"},
        {2025, 7, 25, -6, L"闰六月", L"六月初二"},
    };
    for (const LeapCase& c : cases) {
        SCOPED_TRACE(c.year);
        const auto lunar = ToLunarDate(c.year, c.month, c.day);
        ASSERT_TRUE(lunar);
        EXPECT_EQ(lunar->month, c.lunarMonth);
        EXPECT_EQ(lunar->day, 1);
        EXPECT_EQ(GetLunarCellText(c.year, c.month, c.day), c.text);
        EXPECT_EQ(GetLunarDateText(c.year, c.month, c.day), c.text);
        EXPECT_EQ(GetLunarDateText(c.year, c.month, c.day + 1), c.secondDay);
    }
}

// Walks every day of the lunar range: days count up to 29 or 30, months follow each other
// (a leap month repeats the month before it), and year changes fall on Chinese new year.
TEST(LunarCalendar, EveryDayOfTheRangeConverts)
{
    EXPECT_FALSE(ToLunarDate(1968, 1, 29));
    int year = 1968, month = 1, day = 30;
    LunarDate previous{12, 29};
    int days = 0, leapMonths = 0;
    for (; !(year == 2041 && month == 2 && day == 1); ++days) {
        SCOPED_TRACE(std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day));
        const auto lunar = ToLunarDate(year, month, day);
        ASSERT_TRUE(lunar);
        ASSERT_GE(lunar->day, 1);
        ASSERT_LE(lunar->day, 30);
        if (lunar->day == 1) {
            ASSERT_GE(previous.day, 29);
            const int plain = std::abs(previous.month);
            const bool next = lunar->month == plain % 12 + 1;
            const bool leap = previous.month > 0 && lunar->month == -plain;
            ASSERT_TRUE(next || leap) << previous.month << " -> " << lunar->month;
            leapMonths += leap ? 1 : 0;
        } else {
            ASSERT_EQ(lunar->day, previous.day + 1);
            ASSERT_EQ(lunar->month, previous.month);
        }
        ASSERT_FALSE(GetLunarCellText(year, month, day).empty());
        ASSERT_FALSE(GetLunarDateText(year, month, day).empty());
        previous = *lunar;
        if (++day > GetDaysInMonth(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    EXPECT_FALSE(ToLunarDate(2041, 2, 1));
    EXPECT_EQ(previous.month, 12);
    EXPECT_EQ(days, 26666);  // 30 January 1968 to 31 January 2041
    EXPECT_EQ(leapMonths, 27);
}

TEST(LunarCalendar, GregorianMonths)
{
    EXPECT_EQ(GetDaysInMonth(2100, 2), 28);
    EXPECT_EQ(GetDaysInMonth(2000, 2), 29);
    EXPECT_EQ(GetDaysInMonth(2024, 2), 29);
    EXPECT_EQ(GetDaysInMonth(2023, 2), 28);
    EXPECT_EQ(GetDaysInMonth(2023, 4), 30);
    EXPECT_EQ(GetDaysInMonth(2023, 12), 31);
    EXPECT_EQ(GetDaysInMonth(2023, 0), 30);
    EXPECT_EQ(GetDaysInMonth(2023, 13), 30);
    EXPECT_EQ(GetDaysBeforeMonth(2024, 1), 0);
    EXPECT_EQ(GetDaysBeforeMonth(2024, 3), 60);
    EXPECT_EQ(GetDaysBeforeMonth(2023, 3), 59);
    EXPECT_EQ(GetDaysBeforeMonth(2100, 3), 59);
    EXPECT_EQ(GetDaysBeforeMonth(2024, 12), 335);
    EXPECT_EQ(GetDaysBeforeMonth(2024, 13), 0);
    EXPECT_EQ(GetDaysBeforeMonth(2024, 0), 0);
}

TEST(LunarCalendar, FirstWeekdays)
{
    EXPECT_EQ(GetFirstWeekday(2024, 1), 1);
    EXPECT_EQ(GetFirstWeekday(2023, 10), 0);
    EXPECT_EQ(GetFirstWeekday(2000, 3), 3);
    EXPECT_EQ(GetFirstWeekday(1967, 1), 0);  // years before the tables keep their own weekday
    EXPECT_EQ(GetFirstWeekday(1900, 1), 1);
    EXPECT_EQ(GetFirstWeekday(3000, 1), 3);
    EXPECT_EQ(GetFirstWeekday(1, 1), 1);
    // Each month starts where the month before it ended.
    for (int year = 1; year <= 3000; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const int nextYear = month == 12 ? year + 1 : year;
            const int nextMonth = month % 12 + 1;
            ASSERT_EQ(GetFirstWeekday(nextYear, nextMonth), (GetFirstWeekday(year, month) + GetDaysInMonth(year, month)) % 7)
                << year << "-" << month;
        }
    }
}

TEST(LunarCalendar, FestivalTexts)
{
    for (const wchar_t* text : {L"元旦", L"情人节", L"圣诞节", L"国庆节", L"春节", L"元宵节", L"中秋节", L"腊八节"}) {
        EXPECT_TRUE(IsFestivalText(text)) << text;
    }
    for (const wchar_t* text : {L"夏至", L"初五", L"闰四月", L"", L"春节 ", L"春", L"中秋节节"}) {
        EXPECT_FALSE(IsFestivalText(text)) << text;
    }
    EXPECT_EQ(GetSolarFestival(12, 25), L"");
    EXPECT_EQ(GetLunarFestival(5, 5), L"端午节");
    EXPECT_EQ(GetLunarFestival(13, 1), L"");
}

TEST(LunarCalendar, WeekdayNames)
{
    EXPECT_EQ(GetWeekdayName(0), L"星期日");
    EXPECT_EQ(GetWeekdayName(1), L"星期一");
    EXPECT_EQ(GetWeekdayName(7), L"星期日");
    EXPECT_EQ(GetWeekdayName(8), L"");
    EXPECT_EQ(GetWeekdayName(-1), L"");
}

}  // namespace
