#include "dqv/platform/image/internal/jpegfile.h"

#include <csetjmp>
#include <cstdio>
#include <span>

// These need <cstdio>, and the second needs the first.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace dqv {
namespace {

/// The library reports an error by a call that must not return, so `Read` keeps all that has a destructor in here.
class JpegReader {
 public:
  JpegReader() {
    jpeg_.err = jpeg_std_error(&errors_);
    jpeg_.client_data = this;
    errors_.error_exit = Fail;
    errors_.emit_message = FailIfDataIsMissing;
    progress_.progress_monitor = FailIfEndless;
  }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;
  ~JpegReader() { jpeg_destroy_decompress(&jpeg_); }

  Pixmap Read(std::string_view file) {
    if (setjmp(failure_) != 0) return {};
    jpeg_create_decompress(&jpeg_);
    jpeg_.progress = &progress_;
    jpeg_mem_src(&jpeg_, reinterpret_cast<const BYTE*>(file.data()), file.size());
    jpeg_read_header(&jpeg_, TRUE);
    pixels_ = Pixmap({static_cast<LONG>(jpeg_.image_width), static_cast<LONG>(jpeg_.image_height)});
    if (!pixels_) return {};

    if (jpeg_.out_color_space != JCS_CMYK) jpeg_.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&jpeg_);
    while (jpeg_.output_scanline < jpeg_.output_height) {
      auto* row = reinterpret_cast<JSAMPROW>(pixels_.Row(static_cast<int>(jpeg_.output_scanline)));
      jpeg_read_scanlines(&jpeg_, &row, 1);
    }
    if (jpeg_.out_color_space == JCS_CMYK) ConvertInks();
    return pixels_;
  }

 private:
  static JpegReader& Of(j_common_ptr jpeg) { return *static_cast<JpegReader*>(jpeg->client_data); }
  static void Fail(j_common_ptr jpeg) { std::longjmp(Of(jpeg).failure_, 1); }

  /// The library would make the rest up and call that a success.
  static void FailIfDataIsMissing(j_common_ptr jpeg, int /*level*/) {
    if (jpeg->err->msg_code == JWRN_JPEG_EOF || jpeg->err->msg_code == JWRN_HIT_MARKER) Fail(jpeg);
  }

  /// A scan of a few bytes costs a pass over the whole picture. Real files have about ten.
  static void FailIfEndless(j_common_ptr jpeg) {
    constexpr int kMostScans = 100;
    if (Of(jpeg).jpeg_.input_scan_number > kMostScans) Fail(jpeg);
  }

  /// Cyan, magenta, yellow and black are each stored as the light that they leave.
  void ConvertInks() {
    for (Pixel& pixel : std::span(pixels_.Row(0), pixels_.Count())) {
      const auto light = [&](int shift) { return static_cast<int>((pixel >> shift & 0xFF) * (pixel >> 24) / 255); };
      pixel = ToPixel(RGB(light(0), light(8), light(16)));
    }
  }

  jpeg_decompress_struct jpeg_{};
  jpeg_error_mgr errors_{};
  jpeg_progress_mgr progress_{};
  std::jmp_buf failure_{};
  Pixmap pixels_;
};

}  // namespace

Pixmap DecodeJpeg(std::string_view file) { return JpegReader().Read(file); }

}  // namespace dqv
