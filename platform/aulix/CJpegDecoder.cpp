#include "CJpegDecoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

struct ErrorManager {
  jpeg_error_mgr base{};
  std::jmp_buf failed{};
};

// libjpeg's own handler ends the process: a damaged picture from the network must not.
[[noreturn]] void Fail(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->failed, 1); }

// Warnings (data cut short, bad Huffman codes) are counted and judged after the picture.
void Quiet(j_common_ptr) {}

// The byte order that reads as 0xAARRGGBB in a 32-bit word; alpha comes out opaque.
constexpr J_COLOR_SPACE kRgb32 = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? JCS_EXT_BGRA : JCS_EXT_ARGB;

}  // namespace

struct CJpegDecoder::Decompressor {
  jpeg_decompress_struct info{};
  ErrorManager errors;
};

CJpegDecoder::CJpegDecoder() : m_jpeg(std::make_unique<Decompressor>()) {
  m_jpeg->info.err = jpeg_std_error(&m_jpeg->errors.base);
  m_jpeg->errors.base.error_exit = Fail;
  m_jpeg->errors.base.output_message = Quiet;
  jpeg_create_decompress(&m_jpeg->info);
}

CJpegDecoder::~CJpegDecoder() { jpeg_destroy_decompress(&m_jpeg->info); }

bool CJpegDecoder::Decode(const std::string& jpeg) {
  if (setjmp(m_jpeg->errors.failed)) {
    jpeg_abort_decompress(&m_jpeg->info);
    return false;
  }
  return Run(jpeg);
}

// Only what libjpeg's longjmp may skip: no object here needs destroying.
bool CJpegDecoder::Run(const std::string& jpeg) {
  jpeg_decompress_struct& info = m_jpeg->info;
  m_jpeg->errors.base.num_warnings = 0;
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
    return false;
  info.out_color_space = kRgb32;
  info.scale_num = 1;
  info.scale_denom = 1;
  while ((info.image_width + info.scale_denom - 1) / info.scale_denom > kMaxWidth ||
         (info.image_height + info.scale_denom - 1) / info.scale_denom > kMaxHeight) {
    if (info.scale_denom == 8) {
      jpeg_abort_decompress(&info);
      return false;
    }
    info.scale_denom *= 2;
  }
  jpeg_start_decompress(&info);
  m_width = info.output_width;
  m_height = info.output_height;
  m_pixels.resize(static_cast<std::size_t>(m_width) * m_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(m_pixels.data() + static_cast<std::size_t>(info.output_scanline) * m_width);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return m_jpeg->errors.base.num_warnings == 0;
}
