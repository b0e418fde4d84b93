/*
 * Draws into an array of 0x00RRGGBB pixels, row after row, and packs the result as PNG or JPEG
 * bytes. Shapes and text all end in clipped pixel writes, so callers may draw partly or wholly
 * outside the picture. EncodePng deflates the finished rows in one go, while WhitePng streams rows
 * without any pixel array; both hand their packed rows to PngFile. EncodeJpeg feeds libjpeg one
 * converted row at a time.
 */
#include "CPicture.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

namespace {

// 5x7 glyphs, one byte per row, bit 4 = leftmost column.
const std::map<char, std::array<std::uint8_t, 7>>& Glyphs() {
  static const std::map<char, std::array<std::uint8_t, 7>> glyphs = {
      {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
      {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
      {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
      {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
      {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
      {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
      {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
      {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
      {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
      {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
      {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
      {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
      {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
      {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
      {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
      {' ', {0, 0, 0, 0, 0, 0, 0}},
  };
  return glyphs;
}

void AppendU32(std::string& out, std::uint32_t value) {
  // PNG numbers are big-endian: 640 (0x280) is written as 00 00 02 80.
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void AppendChunk(std::string& out, const char* type, const std::string& data) {
  // The length counts the data alone, while the CRC below covers the type and the data.
  AppendU32(out, static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  AppendU32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// An 8-bit RGB PNG file around rows already deflated (each led by its filter byte).
std::string PngFile(long width, long height, const std::string& packed) {
  std::string header;
  AppendU32(header, static_cast<std::uint32_t>(width));
  AppendU32(header, static_cast<std::uint32_t>(height));
  // The explicit lengths here and on the signature matter: without one, the zero bytes in this
  // string would cut it short.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  std::string png("\x89PNG\r\n\x1a\n", 8);
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", {});
  return png;
}

}  // namespace

// Sizes below 1 become 1, so the encoders never get an empty picture. The pixel array is sized
// from the clamped members, which relies on them being declared before it.
CPicture::CPicture(int width, int height, std::uint32_t background)
    : m_width(std::max(1, width)), m_height(std::max(1, height)),
      m_pixels(static_cast<size_t>(m_width) * m_height, background) {}

void CPicture::Put(int x, int y, std::uint32_t color) {
  if (x >= 0 && y >= 0 && x < m_width && y < m_height)
    m_pixels[static_cast<size_t>(y) * m_width + x] = color;
}

void CPicture::FillRect(int x, int y, int width, int height, std::uint32_t color) {
  // Clipping happens in the loop bounds: x = -2 with width 5 fills columns 0 to 2, and a zero or
  // negative size fills nothing.
  for (int row = std::max(0, y); row < std::min(m_height, y + height); ++row)
    for (int column = std::max(0, x); column < std::min(m_width, x + width); ++column)
      m_pixels[static_cast<size_t>(row) * m_width + column] = color;
}

// Tests each point of the bounding square against the squared radius, so no root is needed. Radius
// 1 gives the centre and its four neighbours, radius 0 a single pixel, and a negative radius
// nothing.
void CPicture::FillCircle(int cx, int cy, int radius, std::uint32_t color) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (dx * dx + dy * dy <= radius * radius)
        Put(cx + dx, cy + dy, color);
}

void CPicture::DrawText(int x, int y, const std::string& text, int scale, std::uint32_t color) {
  for (char c : text) {
    // toupper is undefined for negative values, which a plain char may hold for non-ASCII bytes,
    // hence the cast to unsigned char first.
    auto glyph = Glyphs().find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (glyph != Glyphs().end())
      for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 5; ++column)
          if (glyph->second[row] & (0x10 >> column))
            FillRect(x + column * scale, y + row * scale, scale, scale, color);
    // Five columns plus one of spacing, so 18 pixels per character at scale 3. A character without
    // a glyph still advances and leaves a gap.
    x += 6 * scale;
  }
}

std::string CPicture::EncodePng() const {
  std::string raw;
  raw.reserve(static_cast<size_t>(m_height) * (1 + m_width * 3));
  for (int row = 0; row < m_height; ++row) {
    raw.push_back(0);  // no filter
    for (int column = 0; column < m_width; ++column) {
      std::uint32_t pixel = m_pixels[static_cast<size_t>(row) * m_width + column];
      // The cast keeps the low eight bits, so 0x112233 is stored as the bytes 11, 22, 33.
      raw.push_back(static_cast<char>(pixel >> 16));
      raw.push_back(static_cast<char>(pixel >> 8));
      raw.push_back(static_cast<char>(pixel));
    }
  }
  // compressBound gives the worst case, so a single call has enough room. packedSize goes in as
  // the capacity and comes back as the real length, to which the string is then cut.
  uLongf packedSize = compressBound(raw.size());
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
            raw.size(), 6);
  packed.resize(packedSize);

  return PngFile(m_width, m_height, packed);
}

std::string CPicture::EncodeJpeg(int quality) const {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The error manager must be in place before jpeg_create_compress, which already reports through
  // it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates the output itself and leaves it to the caller to free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(m_width);
  info.image_height = static_cast<JDIMENSION>(m_height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; the quality comes after,
  // or the defaults would overwrite it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(m_width) * 3);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (info.next_scanline < info.image_height) {
    const std::uint32_t* pixels = &m_pixels[static_cast<size_t>(info.next_scanline) * m_width];
    for (int column = 0; column < m_width; ++column) {
      row[column * 3] = static_cast<unsigned char>(pixels[column] >> 16);
      row[column * 3 + 1] = static_cast<unsigned char>(pixels[column] >> 8);
      row[column * 3 + 2] = static_cast<unsigned char>(pixels[column]);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // buffer and size are final only after jpeg_finish_compress. Destroying the compressor does not
  // free the buffer, so it can still be copied here.
  std::string jpeg(reinterpret_cast<char*>(buffer), size);
  free(buffer);
  return jpeg;
}

std::string CPicture::WhitePng(int width, int height) {
  z_stream stream{};
  // Z_RLE looks only for runs of the same byte, which is quick and suits rows that are nearly all
  // 0xFF.
  deflateInit2(&stream, 9, Z_DEFLATED, 15, 9, Z_RLE);
  // One row buffer serves the whole picture, since all rows are alike.
  std::string row(1 + static_cast<size_t>(width) * 3, '\xFF');
  row[0] = 0;  // no filter
  std::string packed;
  char out[1 << 16];
  for (int y = 0; y < height; ++y) {
    stream.next_in = reinterpret_cast<Bytef*>(row.data());
    stream.avail_in = static_cast<uInt>(row.size());
    // Only the last row ends the stream; until then deflate may hold data back and return little
    // or nothing.
    int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    // A completely filled output buffer may mean more is pending, so deflate is called again until
    // it leaves room.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(out);
      stream.avail_out = sizeof out;
      deflate(&stream, flush);
      packed.append(out, sizeof out - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return PngFile(width, height, packed);
}
