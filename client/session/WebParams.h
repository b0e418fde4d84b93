#pragma once
// Text helpers of the launch string: `key=value` pairs joined by "&", found by plain
// substring search.
#include <string>
#include <string_view>
#include <vector>

// The launch string of a command line: the arguments joined by single blanks, with
// every double quote removed (not only enclosing ones).
std::string MakeLaunchString(const std::vector<std::string>& arguments);

// The characters after the first occurrence of `key` up to the next "&" (or the end);
// empty when `key` does not occur. The search is literal: "xClassID=5" yields "5" for
// "ClassID=".
std::string GetWebParam(std::string_view text, std::string_view key);

// Splits at every `separator`; an empty text gives one empty field.
std::vector<std::string> SplitFields(std::string_view text, char separator);

// The value of one hexadecimal digit (either case), or -1 when `c` is none.
int HexDigitValue(char c);

// "%" and two hexadecimal digits become that byte; "+" stays; a "%" without two
// hexadecimal digits after it is copied as it is.
std::string PercentDecode(std::string_view text);

// Letters, digits and "-_.~" stay, a blank becomes "+", every other byte "%XX".
std::string UrlEncode(std::string_view text);

// The class ID of a launch string's class value. Values under 16 characters are plain
// IDs; longer ones are encoded (a character, Base64, three characters; inside, 4
// characters, a hexadecimal number, 6 characters) and decode to the number shifted
// right by 4 bits, in decimal. Empty when the value is encoded but malformed: longer
// than 259 characters, not Base64, or shorter than 10 characters once decoded.
std::string DecodeClassId(std::string_view value);
