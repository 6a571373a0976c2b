#include <span>

#include "dqv/display/fbitmap.h"
#include "dqv/platform/ui/bmpfile.h"
#include "pictures.h"
#include "support/filefault.h"
#include "support/virtualdisplay.h"

namespace dqv {
namespace {

const BYTE* Bytes(const std::string& file) { return reinterpret_cast<const BYTE*>(file.data()); }

bool Loads(const std::string& file) {
  return CEnBitmap().LoadImageFromBuffer(Bytes(file), static_cast<int>(file.size()));
}

int LargestDifference(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
  int largest = a.size() == b.size() && !a.empty() ? 0 : 255;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    for (const auto part : {GetRValue, GetGValue, GetBValue})
      largest = std::max(largest, std::abs(part(a[i]) - part(b[i])));
  }
  return largest;
}

std::vector<HBITMAP> FramesOf(const std::string& file) {
  std::vector<HBITMAP> frames;
  const bool loaded = CEnBitmap::LoadImageBuffer(Bytes(file), static_cast<int>(file.size()), frames, kWhite);
  EXPECT_EQ(loaded, !frames.empty());
  return frames;
}

TEST(Loading, EveryFormatGivesImageMagicksPixelsFromFileMemoryAndResource) {
  struct Case {
    std::string options;
    std::string name;
    int tolerance;
  };
  const PictureFolder folder;
  for (const Case& c : std::vector<Case>{
           {"-monochrome BMP3:", "1.bmp", 0},
           {"-colors 16 -compress none BMP3:", "4.bmp", 0},
           {"-colors 200 -compress none BMP3:", "8.bmp", 0},
           {"-colors 200 -compress RLE BMP3:", "runs.bmp", 0},
           {"-colors 16 BMP2:", "core.bmp", 0},
           {"-define bmp:subtype=RGB565 ", "16.bmp", 4},
           {"", "24.bmp", 0},
           {"-alpha on ", "32.bmp", 0},
           {"", "照片.jpg", 2},
           {"-colorspace gray -interlace plane ", "grey.jpeg", 2},
           {"-colorspace cmyk ", "inks.jpg", 2},
           {"-interlace GIF -fuzz 20% -transparent white ", "a.gif", 0},
           {"-fuzz 20% -transparent white +fuzz -colors 15 ", "masked.ico", 0},
           {"-alpha on -channel A -fx i/w ", "a.ico", 1},
       }) {
    SCOPED_TRACE(c.name);
    folder.Convert("rose: -resize 37x23! -depth 8 " + c.options + c.name);
    const std::string file = folder.Read(c.name);
    RegisterResource(&folder, 7, "Picture", file);
    CEnBitmap loaded[3];
    EXPECT_TRUE(loaded[0].LoadImageA(folder.Path(c.name)));
    EXPECT_TRUE(loaded[1].LoadImageFromBuffer(Bytes(file), static_cast<int>(file.size())));
    EXPECT_TRUE(loaded[2].LoadImageA(7, "PICTURE", &folder));
    const std::vector<COLORREF> expected = folder.ColoursIn(c.name);
    for (const CEnBitmap& bitmap : loaded) {
      EXPECT_EQ(bitmap.GetPixels().Size(), CSize(37, 23));
      EXPECT_LE(LargestDifference(ColoursOf(bitmap.GetPixels()), expected), c.tolerance);
    }
    for (const std::size_t size : {0UL, 3UL, 20UL, file.size() / 2, file.size() - 8}) {
      EXPECT_FALSE(Loads(file.substr(0, size))) << "cut to " << size;
    }
  }
}

TEST(Loading, AGifMayOutgrowItsCodeTable) {
  const PictureFolder folder;
  folder.Convert("rose: -resize 300x200! -background red -extent 300x260 a.gif");
  EXPECT_EQ(ColoursOf(PixelsOf(CEnBitmap::LoadImageFile(folder.Path("a.gif")))), folder.ColoursIn("a.gif"));
}

TEST(Loading, ReadsFourBitRunsWithLiteralsAndSkips) {
  BITMAPINFO info{.bmiHeader = {.biWidth = 4, .biHeight = 2, .biBitCount = 4, .biCompression = BI_RLE4},
                  .bmiColors = {0, ToPixel(kRed), ToPixel(kGreen), ToPixel(kBlue)}};
  const BYTE runs[] = {9, 0x12, 0, 0, 0, 2, 1, 0, 0, 3, 0x32, 0x10, 0, 1};
  EXPECT_THAT(ColoursOf(FromDib(info, runs, sizeof runs)),
              ElementsAre(kBlack, kBlue, kGreen, kRed, kRed, kGreen, kRed, kGreen));
}

TEST(Loading, RefusesHeadersThatClaimGigapixels) {
  const PictureFolder folder;
  const auto forged = [&](const std::string& format, const std::string& landmark, int offset, std::string_view size) {
    std::string file = folder.Convert("-size 8x8 xc:red " + format + ":-");
    EXPECT_TRUE(Loads(file));
    return file.replace(file.find(landmark) + offset, size.size(), size);
  };
  EXPECT_FALSE(Loads(forged("-type palette -compress RLE BMP3", "BM", 18, "\xFF\xFF\0\0\xFF\xFF\0\0"sv)));
  EXPECT_FALSE(Loads(forged("BMP3", "BM", 22, "\0\0\0\x80"sv)));
  EXPECT_FALSE(Loads(forged("JPEG", "\xFF\xC0", 5, "\xF0\xF0\xF0\xF0")));
  EXPECT_FALSE(Loads(forged("GIF", ",", 5, "\xFF\xFF\xFF\xFF")));
  EXPECT_FALSE(Loads(forged("ICO", "(", 4, "\xFF\xFF\0\0\xFF\xFF\0\0"sv)));
  EXPECT_EQ(CEnBitmap::LoadImageBuffer(nullptr, 100), nullptr);
}

TEST(Loading, TheColourShowsThroughAndAHeldBitmapStays) {
  const PictureFolder folder;
  folder.Convert("-size 2x2 xc:none a.gif");
  CEnBitmap onGreen(kGreen);
  CEnBitmap onBlue(kGreen);
  EXPECT_TRUE(onGreen.LoadImageA(folder.Path("a.gif")));
  EXPECT_TRUE(onBlue.LoadImageA(folder.Path("a.gif"), kBlue));
  EXPECT_FALSE(onGreen.LoadImageA(folder.Path("a.gif"), kRed));
  EXPECT_EQ(ColourAt(onGreen, 1, 1), kGreen);
  EXPECT_EQ(ColourAt(onBlue, 1, 1), kBlue);
  EXPECT_EQ(ColourAt(CEnBitmap::LoadImageFile(folder.Path("a.gif")), 1, 1), kBlack);

  EXPECT_NE(CEnBitmap::LoadImageFile(folder.Write("a.dat", folder.Read("a.gif"))), nullptr);
  EXPECT_EQ(CEnBitmap::LoadImageFile(folder.Write("a.bmp.gif", folder.Read("a.gif"))), nullptr);
}

TEST(Loading, GifFramesKeepTheirPlaceAndTheFirstFramesSize) {
  const PictureFolder folder;
  // The first colour puts a zero before 0x2C, the byte that opens a frame.
  folder.Convert("-size 6x4 xc:#002C00 ( -size 2x2 xc:blue -repage +3+1 ) ( -size 1x3 xc:red -repage +5+0 ) a.gif");
  const std::string file = folder.Read("a.gif");
  std::vector<HBITMAP> frames;
  ASSERT_TRUE(CEnBitmap::LoadImageFile(folder.Path("a.gif"), frames, kWhite));
  ASSERT_EQ(frames.size(), 3U);
  for (HBITMAP frame : frames) EXPECT_EQ(PixelsOf(frame).Size(), CSize(6, 4));
  EXPECT_EQ(ColourAt(frames[0], 5, 3), RGB(0, 0x2C, 0));
  EXPECT_EQ(ColourAt(frames[1], 3, 1), kBlue);
  EXPECT_EQ(ColourAt(frames[1], 4, 2), kBlue);
  EXPECT_EQ(ColourAt(frames[1], 1, 1), kWhite);
  EXPECT_EQ(ColourAt(frames[1], 5, 3), kBlack);
  EXPECT_EQ(ColourAt(frames[2], 5, 2), kRed);

  EXPECT_EQ(FramesOf(file.substr(0, file.size() - 3)).size(), 2U);
  EXPECT_EQ(FramesOf(file.substr(0, 30)).size(), 0U);
  std::string film = file.substr(0, file.size() - 1);
  const std::string lastFrame = film.substr(film.rfind("\x21\xF9"));
  for (int more = 0; more < 22; ++more) film += lastFrame;
  EXPECT_EQ(FramesOf(film + ";").size(), 20U);
  const std::string bmp = folder.Convert("-size 2x2 xc:red bmp:-");
  EXPECT_EQ(FramesOf(bmp).size(), 1U);
  EXPECT_FALSE(CEnBitmap::LoadImageGif(Bytes(bmp), static_cast<DWORD>(bmp.size()), frames));
}

TEST(Loading, AResourceIsCopiedOnlyIntoEnoughRoom) {
  RegisterResource(nullptr, 5, "Text", "abc");
  char buffer[] = "....";
  int size = 2;
  EXPECT_FALSE(CEnBitmap::GetResource(5, "Text", nullptr, buffer, size));
  EXPECT_STREQ(buffer, "....");
  EXPECT_TRUE(CEnBitmap::GetResource("#5", "Text", nullptr, nullptr, size));
  EXPECT_TRUE(CEnBitmap::GetResource(5, "Text", nullptr, buffer, size));
  EXPECT_STREQ(buffer, "abc.");
  EXPECT_FALSE(CEnBitmap::GetResource(5, "Text", buffer, nullptr, size));
}

TEST(BitmapFile, EveryDepthIsReadBackByImageMagick) {
  const PictureFolder folder;
  for (const int depth : {1, 4, 8, 24, 32}) {
    const Pixmap pixels({11, 3});
    pixels.Fill({1, 0, 10, 1}, ToPixel(kWhite));
    if (depth >= 4) pixels.Fill({2, 1, 5, 3}, ToPixel(kRed));
    if (depth >= 8) pixels.Fill({10, 2, 11, 3}, ToPixel(RGB(0x33, 0x99, 0xCC)));
    for (Pixel& pixel : std::span(pixels.Row(0), pixels.Count())) pixel |= kOpaque;
    folder.Write("a.bmp", EncodeBmp(pixels, depth));
    EXPECT_EQ(folder.ColoursIn("a.bmp"), ColoursOf(pixels)) << depth;
  }
}

TEST(BitmapFile, IsSavedWholeOrNotAtAll) {
  const PictureFolder folder;
  HBITMAP bitmap = NumberedBitmap(10, 10);
  ASSERT_TRUE(CFBitmap::SaveImageToBmp(folder.Path("a.bmp"), bitmap));
  const std::string saved = folder.Read("a.bmp");
  EXPECT_EQ(saved.size(), 374U);
  EXPECT_EQ(saved.substr(0, 54),
            "BM\x76\1\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\n\0\0\0\n\0\0\0\1\0\x18\0"s + std::string(24, '\0'));
  EXPECT_EQ(folder.ColoursIn("a.bmp"), ColoursOf(PixelsOf(bitmap)));

  EXPECT_FALSE(CFBitmap::SaveImageToBmp(folder.Path("a.bmp"), nullptr));
  const auto fault = test::FileFault::FullDisk();
  EXPECT_FALSE(CFBitmap::SaveImageToBmp(folder.Path("a.bmp"), NumberedBitmap(3, 3)));
  EXPECT_EQ(folder.Read("a.bmp"), saved);
}

TEST(BitmapFile, HasAPaletteOnAnEightBitScreen) {
  const test::VirtualDisplay display(8);
  const test::ScratchFolder folder;
  ASSERT_TRUE(CFBitmap::SaveImageToBmp(folder.Path("a.bmp"), NumberedBitmap(10, 10)));
  EXPECT_EQ(folder.Read("a.bmp").size(), 1078U + 10 * 12);
}

TEST(BitmapFile, AFailedLoadKeepsTheBitmapAndItsSize) {
  const test::ScratchFolder folder;
  const test::TraceCapture trace;
  RegisterResource(nullptr, 101, RT_BITMAP, EncodeBmp(Pixmap({4, 5}), 8));
  CFBitmap bitmap;
  EXPECT_TRUE(bitmap.LoadBitmapA(101));
  EXPECT_EQ(bitmap.GetSize(), CSize(4, 5));
  HBITMAP first = bitmap;
  EXPECT_TRUE(bitmap.LoadBitmapA(folder.Write("a.bmp", EncodeBmp(Pixmap({200, 100}), 1))));
  EXPECT_FALSE(PixelsOf(first));

  EXPECT_FALSE(bitmap.LoadBitmapA(102));
  EXPECT_FALSE(bitmap.LoadBitmapA(folder.Write("broken.bmp", "BM")));
  EXPECT_FALSE(CFBitmap::LoadBitmapA(&bitmap, "missing.bmp"));
  EXPECT_THAT(trace.Text(), IsEmpty());
  EXPECT_FALSE(bitmap.LoadBitmapA("missing.bmp"));
  EXPECT_EQ(trace.Text(), "\n WqPublic: 缺少文件： missing.bmp");
  EXPECT_EQ(bitmap.GetSize(), CSize(200, 100));
  EXPECT_EQ(CFBitmap::GetSize(&bitmap), CSize(200, 100));
}

}  // namespace
}  // namespace dqv
