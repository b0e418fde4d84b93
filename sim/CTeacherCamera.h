#pragma once
// The teacher's camera as the simulator shows it: frames it draws itself (the teacher's
// label, a running clock and shapes that move), served as a multipart JPEG stream.
#include <chrono>
#include <cstdint>
#include <string>

class CPicture;

class CTeacherCamera {
public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;
  static constexpr int kFramesPerSecond = 15;
  static constexpr char kBoundary[] = "lumoraframe";

  // The clock of the frame again, for a reader of the window's picture: the wall clock's
  // milliseconds since 1970 (the lowest 32 bits) as kCodeBits blocks of kCodeBlock pixels,
  // the highest bit leftmost, white for a one, on a row kCodeRow high from kCodeTop; the row
  // under it holds the bits inverted, so a reader tells a sharp row from a blurred one.
  static constexpr int kCodeBits = 32;
  static constexpr int kCodeBlock = kWidth / kCodeBits;
  static constexpr int kCodeTop = 28;
  static constexpr int kCodeRow = 10;

  // The frame at `elapsed` since the stream started, as JPEG.
  static std::string Frame(const std::string& label, std::chrono::milliseconds elapsed);
  // One part of the multipart stream holding `jpeg`.
  static std::string Part(const std::string& jpeg);
  // The wall clock now as the visible text ("HH:MM:SS", local time) and as the code above.
  static void DrawClock(CPicture& picture, int textX, int textY);
};
