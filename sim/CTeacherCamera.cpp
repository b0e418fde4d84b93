/*
 * Draws a camera frame from the elapsed time, stamps it with the wall clock and wraps a finished
 * JPEG for the stream. Nothing is kept between calls, so the same elapsed time puts the shapes in
 * the same place.
 */
#include "CTeacherCamera.h"

#include "CPicture.h"

#include <cmath>
#include <ctime>
#include <cstdint>

std::string CTeacherCamera::Frame(const std::string& label, std::chrono::milliseconds elapsed) {
  CPicture picture(kWidth, kHeight, 0x263240);
  double t = static_cast<double>(elapsed.count()) / 1000.0;
  // A ball that bounces across, a bar that sweeps down, and the teacher's "head".
  int ballX = static_cast<int>(40 + (kWidth - 80) * (0.5 + 0.5 * std::sin(t * 1.7)));
  int ballY = static_cast<int>(150 + 40 * std::fabs(std::sin(t * 3.1)));
  // The bar moves 60 pixels a second, so it starts again at the top every 4 seconds.
  picture.FillRect(0, static_cast<int>(std::fmod(t * 60.0, kHeight)), kWidth, 6, 0x2F80ED);
  picture.FillCircle(kWidth / 2, 95, 38, 0xF2C59B);
  picture.FillRect(kWidth / 2 - 60, 140, 120, 100, 0x35B37E);
  picture.FillCircle(ballX, ballY, 14, 0xFBCD00);

  picture.DrawText(10, 10, label, 2, 0xFFFFFF);
  DrawClock(picture, kWidth - 10 - 8 * 12, kHeight - 26);
  return picture.EncodeJpeg(80);
}

// Content-Length counts the JPEG alone, without the line break that ends the part.
std::string CTeacherCamera::Part(const std::string& jpeg) {
  return std::string("--") + kBoundary + "\r\nContent-Type: image/jpeg\r\nContent-Length: " +
         std::to_string(jpeg.size()) + "\r\n\r\n" + jpeg + "\r\n";
}

void CTeacherCamera::DrawClock(CPicture& picture, int textX, int textY) {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char clock[16];
  std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
  picture.DrawText(textX, textY, clock, 2, 0xFFFFFF);

  // The cast keeps the low 32 bits, so the code wraps after about 49.7 days.
  auto code = static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
  for (int bit = 0; bit < kCodeBits; ++bit) {
    // Block 0 shifts by 31 and so shows the highest bit; block 31 shifts by 0.
    bool one = (code >> (kCodeBits - 1 - bit)) & 1u;
    picture.FillRect(bit * kCodeBlock, kCodeTop, kCodeBlock, kCodeRow, one ? 0xFFFFFF : 0x000000);
    picture.FillRect(bit * kCodeBlock, kCodeTop + kCodeRow, kCodeBlock, kCodeRow, one ? 0x000000 : 0xFFFFFF);
  }
}
