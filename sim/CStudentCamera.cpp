/*
 * Draws one camera frame whose motion follows the elapsed time, while its clock, drawn by
 * CTeacherCamera, follows the wall clock.
 */
#include "CStudentCamera.h"

#include "CPicture.h"
#include "CTeacherCamera.h"

#include <cmath>

std::string CStudentCamera::Frame(const std::string& label, std::chrono::milliseconds elapsed) {
  constexpr int width = CTeacherCamera::kWidth, height = CTeacherCamera::kHeight;
  CPicture picture(width, height, 0x3B2E5A);
  double t = static_cast<double>(elapsed.count()) / 1000.0;
  // The student nods: the head moves up and down a little.
  int nod = static_cast<int>(8 * std::sin(t * 2.3));
  // At its lowest the head ends at 105 + 8 + 36 = 149, just above the shirt.
  picture.FillRect(width / 2 - 70, 150, 140, 90, kShirt);
  picture.FillCircle(width / 2, 105 + nod, 36, 0xC68642);
  picture.DrawText(10, 10, label, 2, 0xFFFFFF);
  CTeacherCamera::DrawClock(picture, width - 10 - 8 * 12, height - 26);
  return picture.EncodeJpeg(80);
}
