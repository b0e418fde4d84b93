/*
 * Checks the packed solar term table from two sides: selected rows are compared byte by byte with
 * known values, and the decoded terms are read back through GetSolarTerm for each day of the
 * covered years. The last test probes the edges of the year and month ranges, where GetSolarTerm
 * must return empty text instead of indexing the table.
 */
#include "LunarCalendar.h"
#include "LunarTables.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Row = std::array<std::uint8_t, 12>;

// Published rows: the generated table must agree with them.
const std::vector<std::pair<int, Row>> kKnownSolarTermRows = {
    {1970, {0x95, 0xB4, 0x96, 0xA5, 0x96, 0x97, 0x88, 0x78, 0x78, 0x69, 0x78, 0x87}},
    {2000, {0x96, 0xB4, 0xA5, 0xB5, 0xA6, 0xA6, 0x87, 0x88, 0x88, 0x78, 0x87, 0x86}},
    {2024, {0x95, 0xB4, 0xA5, 0xB4, 0xA5, 0xA6, 0x97, 0x87, 0x87, 0x78, 0x87, 0x96}},
    {2038, {0xA5, 0xB3, 0xA5, 0xA5, 0xA6, 0xA6, 0x88, 0x88, 0x88, 0x78, 0x87, 0x87}},
};

TEST(SolarTermTable, KnownRowsMatch)
{
    // The rows for 1970 and 2038 are the table's first and last twelve entries (0..11 and
    // 816..827), so a shift at either end shows up.
    for (const auto& [year, row] : kKnownSolarTermRows) {
        for (int m = 0; m < 12; ++m) {
            EXPECT_EQ(LunarTables::kSolarTerms[(year - 1970) * 12 + m], row[m]) << year << "-" << m + 1;
        }
    }
}

// Every covered month has exactly two terms, the first before the 15th and the second after,
// in the order of the year.
TEST(SolarTermTable, EveryMonthHasItsTwoTermsAroundTheFifteenth)
{
    // Kept apart from the names in LunarCalendar.cpp, so a slip in their order or in the index
    // arithmetic fails here.
    const std::wstring names[] = {L"小寒", L"大寒", L"立春", L"雨水", L"惊蛰", L"春分", L"清明", L"谷雨",
                                  L"立夏", L"小满", L"芒种", L"夏至", L"小暑", L"大暑", L"立秋", L"处暑",
                                  L"白露", L"秋分", L"寒露", L"霜降", L"立冬", L"小雪", L"大雪", L"冬至"};
    for (int year = 1970; year <= 2038; ++year) {
        for (int month = 1; month <= 12; ++month) {
            std::vector<std::pair<int, std::wstring>> terms;
            for (int day = 1; day <= GetDaysInMonth(year, month); ++day) {
                const std::wstring term = GetSolarTerm(year, month, day);
                if (!term.empty()) {
                    terms.emplace_back(day, term);
                }
            }
            // Must be an ASSERT: it ends the test before terms[0] and terms[1] are read from a
            // shorter list.
            ASSERT_EQ(terms.size(), 2u) << year << "-" << month;
            EXPECT_LT(terms[0].first, 15);
            EXPECT_GT(terms[1].first, 15);
            EXPECT_EQ(terms[0].second, names[2 * month - 2]);
            EXPECT_EQ(terms[1].second, names[2 * month - 1]);
        }
    }
}

TEST(SolarTermTable, NothingOutsideItsYears)
{
    // 1969-02-04 and 2039-02-04 are 立春 days that the table does not cover.
    for (const auto& [year, month, day] : {std::array{1969, 2, 4}, std::array{2039, 2, 4}, std::array{2039, 1, 5}}) {
        // January 2039 would be index 69 * 12 = 828, one past the last entry.
        EXPECT_EQ(GetSolarTerm(year, month, day), L"") << year;
    }
    EXPECT_EQ(GetSolarTerm(1970, 1, 6), L"小寒");
    EXPECT_EQ(GetSolarTerm(2038, 12, 22), L"冬至");
    // Months 0 and 13 of 2024 would still land inside the table, on December 2023 and January
    // 2025, so only the month check rejects them.
    EXPECT_EQ(GetSolarTerm(2024, 0, 6), L"");
    EXPECT_EQ(GetSolarTerm(2024, 13, 6), L"");
}

}  // namespace
