// Lunar years 1968-2040, as the Chinese calendar has them: month lengths and leap months,
// and the Gregorian first day of each year.

#include "LunarTables.h"

namespace LunarTables {

// Entries must agree with kLunarNewYears: 1968 is 0x70B55, leap month 7 and seven long months, so
// 13 * 29 + 7 = 384 days, which lead from 30 January 1968 to 17 February 1969, the next new year.
// Changing a month length moves every later date in that year.
const std::uint32_t kLunarYears[kLunarYearCount] = {
    0x70B55, 0x56A, 0x96D, 0x5095D, 0x4AD, 0xA4D, 0x41A4D, 0xD25, 0x81AA5, 0xB54,  // 1968-1977
    0xB6A, 0x612DA, 0x95B, 0x49B, 0x41497, 0xA4B, 0xA164B, 0x6A5, 0x6D4, 0x615B4,  // 1978-1987
    0xAB6, 0x957, 0x5092F, 0x497, 0x64B, 0x30D4A, 0xEA5, 0x80D65, 0x5AC, 0xAB6,  // 1988-1997
    0x5126D, 0x92E, 0xC96, 0x41A95, 0xD4A, 0xDA5, 0x20B55, 0x56A, 0x7155B, 0x25D,  // 1998-2007
    0x92D, 0x5192B, 0xA95, 0xB4A, 0x416AA, 0xAD5, 0x90AB5, 0x4BA, 0xA5B, 0x60A57,  // 2008-2017
    0x52B, 0xA93, 0x40E95, 0x6AA, 0xAD5, 0x209B5, 0x4B6, 0x614AE, 0xA4E, 0xD26,  // 2018-2027
    0x51D26, 0xD53, 0x5AA, 0x30D6A, 0x96D, 0xB095D, 0x4AD, 0xA4D, 0x61A4B, 0xD25,  // 2028-2037
    0xD52, 0x51B54, 0xB5A,  // 2038-2040
};

// Same index as kLunarYears, so both tables grow together with kLunarYearCount. Too few values
// would still compile and leave zeros at the end.
const std::uint16_t kLunarNewYears[kLunarYearCount] = {
    130, 217, 206, 127, 215, 203, 123, 211, 131, 218,  // 1968-1977
    207, 128, 216, 205, 125, 213, 202, 220, 209, 129,  // 1978-1987
    217, 206, 127, 215, 204, 123, 210, 131, 219, 207,  // 1988-1997
    128, 216, 205, 124, 212, 201, 122, 209, 129, 218,  // 1998-2007
    207, 126, 214, 203, 123, 210, 131, 219, 208, 128,  // 2008-2017
    216, 205, 125, 212, 201, 122, 210, 129, 217, 206,  // 2018-2027
    126, 213, 203, 123, 211, 131, 219, 208, 128, 215,  // 2028-2037
    204, 124, 212,  // 2038-2040
};

}  // namespace LunarTables
