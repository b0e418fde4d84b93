#pragma once
#include <cstdint>
#include <string>

// One class of the user's schedule. Plain value, copied wherever it goes.
struct ClassRecord {
  static constexpr int kSourceShortBrand = 0;
  static constexpr int kSourceMainBrand = 1;

  std::string url;          // the class's entry address; identifies the class
  std::string courseName;   // UTF-8
  std::string lessonTitle;  // UTF-8
  std::int64_t start = 0;   // seconds since 1970
  std::int64_t end = 0;
  std::string teacher;
  int signUps = 0;
  std::string pictureUrl;   // may be empty
  std::string timeText;     // "HH:MM-HH:MM"
  int source = kSourceShortBrand;
};
