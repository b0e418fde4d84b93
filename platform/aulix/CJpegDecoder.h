#pragma once
// A camera's JPEG pictures decoded into 32-bit RGB (0xffRRGGBB, as frame sinks take them) by
// libjpeg-turbo. A picture larger than the largest frame is decoded at 1/2, 1/4 or 1/8 of its
// size in the transform itself: a sink shows it smaller anyway.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CJpegDecoder {
public:
  static constexpr unsigned kMaxWidth = 1920;
  static constexpr unsigned kMaxHeight = 1080;

  CJpegDecoder();
  ~CJpegDecoder();
  CJpegDecoder(const CJpegDecoder&) = delete;
  CJpegDecoder& operator=(const CJpegDecoder&) = delete;

  // False for anything but a whole picture: no JPEG, cut short or damaged, or too large even
  // at 1/8. The pixels are then undefined.
  bool Decode(const std::string& jpeg);
  const std::uint32_t* Pixels() const { return m_pixels.data(); }
  int Width() const { return static_cast<int>(m_width); }
  int Height() const { return static_cast<int>(m_height); }

private:
  struct Decompressor;
  bool Run(const std::string& jpeg);

  std::unique_ptr<Decompressor> m_jpeg;
  std::vector<std::uint32_t> m_pixels;
  unsigned m_width = 0;
  unsigned m_height = 0;
};
