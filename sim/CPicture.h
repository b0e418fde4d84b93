#pragma once
// A small RGB picture the simulator draws its pages, thumbnails and icons into, written
// out as PNG (or JPEG for the teacher's camera).
#include <cstdint>
#include <string>
#include <vector>

class CPicture {
public:
  CPicture(int width, int height, std::uint32_t background);

  int Width() const { return m_width; }
  int Height() const { return m_height; }

  void FillRect(int x, int y, int width, int height, std::uint32_t color);
  void FillCircle(int cx, int cy, int radius, std::uint32_t color);
  // Digits, upper-case letters and a few signs in a 5x7 block font scaled by `scale`.
  void DrawText(int x, int y, const std::string& text, int scale, std::uint32_t color);

  std::string EncodePng() const;
  // A white PNG of any size, compressed as its rows are made and never held whole: a
  // picture far larger than any screen in a few megabytes.
  static std::string WhitePng(int width, int height);
  std::string EncodeJpeg(int quality) const;

private:
  void Put(int x, int y, std::uint32_t color);

  int m_width;
  int m_height;
  std::vector<std::uint32_t> m_pixels;  // 0x00RRGGBB
};
