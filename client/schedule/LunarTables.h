#pragma once

#include <cstdint>

// The constant tables of the lunar calendar. Callers check the ranges below before indexing.
namespace LunarTables {

// Lunar years 1968..2040: month lengths, leap month and the Gregorian date of new year.
constexpr int kFirstLunarYear = 1968;
constexpr int kLunarYearCount = 73;
// Bits 16 and up: leap month (0 = none). Low bits, first month highest: 1 = 30 days, 0 = 29;
// 13 bits when the year has a leap month, else 12.
extern const std::uint32_t kLunarYears[kLunarYearCount];
// Month * 100 + day of the first day of each lunar year.
extern const std::uint16_t kLunarNewYears[kLunarYearCount];

// Gregorian months January 1970..December 2038: (15 - first term day) << 4 | (second term day - 15).
constexpr int kFirstSolarTermYear = 1970;
constexpr int kLastSolarTermYear = 2038;
constexpr int kSolarTermMonths = (kLastSolarTermYear - kFirstSolarTermYear + 1) * 12;
extern const std::uint8_t kSolarTerms[kSolarTermMonths];

}  // namespace LunarTables
