#include <cstdio>
#include <cstring>
// clang-format off
#include <jpeglib.h>  // Needs <cstdio>.
// clang-format on

#include "dqv/display/enbitmap.h"
#include "measure.h"
#include "support/childprocess.h"
#include "support/scratchfolder.h"

using namespace dqv;
using namespace dqv::bench;

namespace {

/// Into new memory, in the form of a bitmap's pixels.
void DecodeBare(const std::string& path) {
  const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  jpeg_error_mgr errors{};
  jpeg_decompress_struct jpeg{};
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&jpeg);
  jpeg_stdio_src(&jpeg, file.get());
  jpeg_read_header(&jpeg, TRUE);
  jpeg.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&jpeg);
  const std::unique_ptr<Pixel[]> pixels(new Pixel[jpeg.output_width * jpeg.output_height]);
  while (jpeg.output_scanline < jpeg.output_height) {
    auto* row = reinterpret_cast<JSAMPROW>(&pixels[jpeg.output_scanline * jpeg.output_width]);
    jpeg_read_scanlines(&jpeg, &row, 1);
  }
  jpeg_destroy_decompress(&jpeg);
}

}  // namespace

int main() {
  const test::ScratchFolder scratch;
  const std::string native = scratch.Native("a.jpg");
  Require(test::RunProcess({"convert", "-size", "3840x2160", "tile:rose:", "-quality", "75", native}).status == 0,
          "convert");

  const Work load = [&] { Require(CEnBitmap().LoadImageA(scratch.Path("a.jpg")), "load"); };
  const Work decode = [&] { DecodeBare(native); };
  Report("load a 3840 by 2160 JPEG / bare decoder", Ratio(load, decode, 9), 1.5);

  CEnBitmap bitmap;
  bitmap.LoadImageA(scratch.Path("a.jpg"));
  C32BitImageProcessor processor;
  const Work process = [&] { Require(bitmap.ProcessImage(&processor), "process"); };
  const Work copy = [&] {
    const Pixmap pixels = bitmap.GetPixels();
    const std::unique_ptr<Pixel[]> block(new Pixel[pixels.Count()]);
    std::memcpy(block.get(), pixels.Row(0), pixels.Count() * sizeof(Pixel));
    Keep(block.get());
  };
  Report("ProcessImage / allocating and copying once", Ratio(process, copy, 9), 6);
}
