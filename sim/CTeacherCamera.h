#pragma once
// The teacher's camera as the simulator shows it: frames it draws itself (the teacher's
// label, a running clock and shapes that move), served as a multipart JPEG stream.
#include <chrono>
#include <string>

class CTeacherCamera {
public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;
  static constexpr int kFramesPerSecond = 15;
  static constexpr char kBoundary[] = "lumoraframe";

  // The frame at `elapsed` since the stream started, as JPEG.
  static std::string Frame(const std::string& label, std::chrono::milliseconds elapsed);
  // One part of the multipart stream holding `jpeg`.
  static std::string Part(const std::string& jpeg);
};
