#pragma once
// A fellow student's camera as the simulator shows it while that student interacts with the
// teacher: unlike the teacher's picture, a pink shirt on a purple wall, the student's name and
// a running clock (with its time code), served as the teacher's camera is.
#include <chrono>
#include <cstdint>
#include <string>

class CStudentCamera {
public:
  static constexpr std::uint32_t kShirt = 0xE0457B;

  // The frame at `elapsed` since the stream started, as JPEG.
  static std::string Frame(const std::string& label, std::chrono::milliseconds elapsed);
};
