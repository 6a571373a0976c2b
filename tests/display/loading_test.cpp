/*
 * Checks that pictures load with the right pixels, that damaged or oversized files are refused,
 * and that bitmaps are saved correctly. ImageMagick, reached through PictureFolder, makes many of
 * the inputs and reads results back, so the decoder and encoder are judged by an independent
 * program. Other inputs are altered byte by byte to reach a single check. The tests that limit
 * address space run in a child process and report through its exit code, because the limit would
 * otherwise stay with the tests that follow.
 */
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <span>

#include "dqv/display/fbitmap.h"
#include "dqv/platform/image/bmpfile.h"
#include "pictures.h"
#include "support/filefault.h"
#include "support/virtualdisplay.h"

namespace dqv {
namespace {

const BYTE* Bytes(const std::string& file) { return reinterpret_cast<const BYTE*>(file.data()); }

// Uses a new bitmap for each call, so no picture loaded earlier can affect the answer.
bool Loads(const std::string& file) {
  return CEnBitmap().LoadImageFromBuffer(Bytes(file), static_cast<int>(file.size()));
}

int LargestDifference(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
  // Lists that differ in length or are empty count as the greatest difference, so a failed load on
  // both sides cannot pass as a match.
  int largest = a.size() == b.size() && !a.empty() ? 0 : 255;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    for (const auto part : {GetRValue, GetGValue, GetBValue})
      largest = std::max(largest, std::abs(part(a[i]) - part(b[i])));
  }
  return largest;
}

// Also checks that success and a non-empty list go together. The caller receives the bitmap
// handles.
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
    // A width of 37 makes row padding matter: at 24 bits a row has 111 bytes and takes 112 in a
    // BMP.
    folder.Convert("rose: -resize 37x23! -depth 8 " + c.options + c.name);
    const std::string file = folder.Read(c.name);
    // The folder's address serves only as a module handle. The type is registered as "Picture" and
    // asked for as "PICTURE", so its case must not matter.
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
    // Cuts fall before any data, inside the headers, and inside the pixels.
    for (const std::size_t size : {0UL, 3UL, 20UL, file.size() / 2, file.size() - 8}) {
      EXPECT_FALSE(Loads(file.substr(0, size))) << "cut to " << size;
    }
  }
}

TEST(Loading, AGifMayOutgrowItsCodeTable) {
  const PictureFolder folder;
  // LZW codes in a GIF end at 12 bits, 4096 entries. 300 * 260 = 78,000 pixels are enough to fill
  // that table.
  folder.Convert("rose: -resize 300x200! -background red -extent 300x260 a.gif");
  EXPECT_EQ(ColoursOf(PixelsOf(CEnBitmap::LoadImageFile(folder.Path("a.gif")))), folder.ColoursIn("a.gif"));
}

TEST(Loading, ReadsFourBitRunsWithLiteralsAndSkips) {
  BITMAPINFO info{.bmiHeader = {.biWidth = 4, .biHeight = 2, .biBitCount = 4, .biCompression = BI_RLE4},
                  .bmiColors = {0, ToPixel(kRed), ToPixel(kGreen), ToPixel(kBlue)}};
  // Rows are stored from the bottom up. The run of 9 alternates colours 1 and 2 and is cut at the
  // row's 4 pixels; 0, 0 ends the row. Then 0, 2, 1, 0 skips one pixel, which stays black, 0, 3
  // announces the three literals 3, 2, 1, and 0, 1 ends the picture.
  const BYTE runs[] = {9, 0x12, 0, 0, 0, 2, 1, 0, 0, 3, 0x32, 0x10, 0, 1};
  EXPECT_THAT(ColoursOf(FromDib(info, runs, sizeof runs)),
              ElementsAre(kBlack, kBlue, kGreen, kRed, kRed, kGreen, kRed, kGreen));
}

TEST(Loading, RefusesHeadersThatClaimGigapixels) {
  const PictureFolder folder;
  const auto forged = [&](const std::string& format, const std::string& landmark, int offset, std::string_view size) {
    std::string file = folder.Convert("-size 8x8 xc:red " + format + ":-");
    // The unaltered file must load, so that a later refusal can only come from the forged bytes.
    EXPECT_TRUE(Loads(file));
    return file.replace(file.find(landmark) + offset, size.size(), size);
  };
  // Width and height become 65535 each, over four thousand million pixels. The sv suffix keeps the
  // zero bytes, at which a plain literal would end.
  EXPECT_FALSE(Loads(forged("-type palette -compress RLE BMP3", "BM", 18, "\xFF\xFF\0\0\xFF\xFF\0\0"sv)));
  // The height becomes -2^31, which has no positive counterpart in 32 bits.
  EXPECT_FALSE(Loads(forged("BMP3", "BM", 22, "\0\0\0\x80"sv)));
  // Five bytes past the frame marker, after length and precision, stand height and width; both
  // become 0xF0F0 = 61680.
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
  // The bitmap already holds a picture, so this load is refused and the green one stays.
  EXPECT_FALSE(onGreen.LoadImageA(folder.Path("a.gif"), kRed));
  EXPECT_EQ(ColourAt(onGreen, 1, 1), kGreen);
  EXPECT_EQ(ColourAt(onBlue, 1, 1), kBlue);
  EXPECT_EQ(ColourAt(CEnBitmap::LoadImageFile(folder.Path("a.gif")), 1, 1), kBlack);

  // An unfamiliar extension does not stop a GIF from loading, while the name a.bmp.gif does,
  // although it ends in .gif.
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
  // Outside its own rectangle a frame shows the given background, not the frame before it.
  EXPECT_EQ(ColourAt(frames[1], 1, 1), kWhite);
  EXPECT_EQ(ColourAt(frames[1], 5, 3), kWhite);
  EXPECT_EQ(ColourAt(frames[2], 5, 2), kRed);

  // The last three bytes are the trailer, the block terminator and one byte of pixel data, so only
  // the third frame is lost.
  EXPECT_EQ(FramesOf(file.substr(0, file.size() - 3)).size(), 2U);
  EXPECT_EQ(FramesOf(file.substr(0, 30)).size(), 0U);
  // The trailer goes so that more frames can follow. Bytes 0x21 0xF9 open the control block before
  // the last frame; 3 + 22 = 25 frames are offered and 20 are kept.
  std::string film = file.substr(0, file.size() - 1);
  const std::string lastFrame = film.substr(film.rfind("\x21\xF9"));
  for (int more = 0; more < 22; ++more) film += lastFrame;
  EXPECT_EQ(FramesOf(film + ";").size(), 20U);
  const std::string bmp = folder.Convert("-size 2x2 xc:red bmp:-");
  EXPECT_EQ(FramesOf(bmp).size(), 1U);
  // The general loader takes a BMP as a single frame, but the GIF loader refuses it.
  EXPECT_FALSE(CEnBitmap::LoadImageGif(Bytes(bmp), static_cast<DWORD>(bmp.size()), frames));
}

TEST(Loading, AGifHasTheSizeOfItsScreenWithTheFrameAtItsPlace) {
  const PictureFolder folder;
  folder.Convert("-size 10x10 xc:blue -repage 20x20+5+5 a.gif");
  std::string withoutScreen = folder.Read("a.gif");
  // Bytes 6 to 9 hold the screen's width and height. Without them the size reaches to the frame's
  // far corner, 5 + 10 = 15.
  withoutScreen.replace(6, 4, 4, '\0');
  struct Case {
    std::string file;
    CSize size;
  };
  for (const Case& c : {Case{folder.Read("a.gif"), {20, 20}}, Case{withoutScreen, {15, 15}}}) {
    CEnBitmap picture(kGreen);
    ASSERT_TRUE(picture.LoadImageFromBuffer(Bytes(c.file), static_cast<int>(c.file.size())));
    const std::vector<HBITMAP> frames = FramesOf(c.file);
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(picture.GetPixels().Size(), c.size);
    EXPECT_EQ(PixelsOf(frames[0]).Size(), c.size);
    for (const auto& [bitmap, background] : {std::pair<HBITMAP, COLORREF>(picture, kGreen), {frames[0], kWhite}}) {
      EXPECT_EQ(ColourAt(bitmap, 4, 4), background);
      EXPECT_EQ(ColourAt(bitmap, 5, 5), kBlue);
      EXPECT_EQ(ColourAt(bitmap, 14, 14), kBlue);
      EXPECT_EQ(ColourAt(bitmap, c.size.cx - 1, 0), background);
    }
  }
}

TEST(Loading, AGifWithoutAScreenTakesOneThatHoldsEveryFrame) {
  // The sum is 6 + 7 for header and screen, 2 * 3 for the colours, 1 for the separator and 4 for
  // the corner, which gives 24.
  constexpr std::size_t kFirstWidth = 24;  // After the header, a colour table of two and the frame's corner.
  std::string film = GifBomb(6, 3);
  film.replace(6, 4, 4, '\0');
  // The first frame now has no width. It is left out of the list, and the two others still set the
  // size to 6 x 6.
  film.replace(kFirstWidth, 2, 2, '\0');
  std::vector<HBITMAP> frames = FramesOf(film);
  ASSERT_EQ(frames.size(), 2U);
  for (HBITMAP frame : frames) {
    EXPECT_EQ(PixelsOf(frame).Size(), CSize(6, 6));
    EXPECT_EQ(ColourAt(frame, 5, 5), kBlue);
  }
  // A single picture is taken from the first frame, which is empty here.
  EXPECT_FALSE(Loads(film));

  std::string empty = GifBomb(6, 1);
  empty.replace(6, 4, 4, '\0');
  empty.replace(kFirstWidth, 2, 2, '\0');
  // A failed load leaves the two frames from before in the list.
  EXPECT_FALSE(CEnBitmap::LoadImageBuffer(Bytes(empty), static_cast<int>(empty.size()), frames));
  EXPECT_EQ(frames.size(), 2U);
}

TEST(Loading, AGifBombCostsFramesButNeverTheProcess) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "A sanitizer reserves more address space than the limit.";
#endif
  const test::ScratchFolder folder;
  // At four bytes a pixel one frame takes 256 MiB, so all 20 would need 5 GiB, more than the limit
  // set below.
  const std::string film = GifBomb(8192, 20);
  const std::string small = GifBomb(100, 3);
  // Frames that lie outside a small screen cost little memory, but each would be decoded.
  std::string cut = film;
  cut.replace(6, 4, "\1\0\1\0"sv);
  EXPECT_LT(film.size(), 600'000U);
  folder.Write("film.gif", film);
  const auto load = [&] {
    const rlimit limit{.rlim_cur = 3'000'000'000, .rlim_max = 3'000'000'000};
    setrlimit(RLIMIT_AS, &limit);
    std::vector<HBITMAP> frames;
    const bool isListed = CEnBitmap::LoadImageFile(folder.Path("film.gif"), frames) &&
                          CEnBitmap::LoadImageBuffer(Bytes(small), static_cast<int>(small.size()), frames) &&
                          CEnBitmap::LoadImageBuffer(Bytes(cut), static_cast<int>(cut.size()), frames);
    // One frame of the largest size, beside its picture, is all that a load may cost; small ones are not cut.
    const bool isBounded = frames.size() == 5 && PixelsOf(frames[0]).Size() == CSize(8192, 8192) &&
                           ColourAt(frames[0], 8191, 8191) == kBlue && ColourAt(frames[3], 99, 99) == kBlue &&
                           ColourAt(frames[4], 0, 0) == kBlue;
    // The frames are freed first, so that the single picture has room under the same limit.
    for (HBITMAP frame : frames) DeleteObject(frame);
    CEnBitmap picture;
    std::_Exit(isListed && isBounded && picture.LoadImageA(folder.Path("film.gif")) ? 0 : 1);
  };
  EXPECT_EXIT(load(), testing::ExitedWithCode(0), "");
}

TEST(Loading, AResourceIsCopiedOnlyIntoEnoughRoom) {
  RegisterResource(nullptr, 5, "Text", "abc");
  char buffer[] = "....";
  int size = 2;
  // Three bytes do not fit in two, and the buffer must stay untouched.
  EXPECT_FALSE(CEnBitmap::GetResource(5, "Text", nullptr, buffer, size));
  EXPECT_STREQ(buffer, "....");
  // Without a buffer the call stores the needed size, which lets the next call succeed. "#5" is
  // the text form of the number 5.
  EXPECT_TRUE(CEnBitmap::GetResource("#5", "Text", nullptr, nullptr, size));
  EXPECT_TRUE(CEnBitmap::GetResource(5, "Text", nullptr, buffer, size));
  // The fourth character survives, so no terminator is added to the data.
  EXPECT_STREQ(buffer, "abc.");
  // Here the buffer's address stands in the module's place, and nothing is registered for that
  // module.
  EXPECT_FALSE(CEnBitmap::GetResource(5, "Text", buffer, nullptr, size));
}

TEST(BitmapFile, EveryDepthIsReadBackByImageMagick) {
  const PictureFolder folder;
  for (const int depth : {1, 4, 8, 24, 32}) {
    const Pixmap pixels({11, 3});
    pixels.Fill({1, 0, 10, 1}, ToPixel(kWhite));
    // Colours are added only at depths that can hold them: one bit has just black and white.
    if (depth >= 4) pixels.Fill({2, 1, 5, 3}, ToPixel(kRed));
    if (depth >= 8) pixels.Fill({10, 2, 11, 3}, ToPixel(RGB(0x33, 0x99, 0xCC)));
    // The span covers all rows. Opaque pixels keep a stored alpha from changing the colours that
    // are read back.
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
  // A row of 10 * 3 = 30 bytes is padded to 32, so the file has 54 + 320 = 374 bytes, 0x176 in the
  // header.
  EXPECT_EQ(saved.size(), 374U);
  EXPECT_EQ(saved.substr(0, 54),
            "BM\x76\1\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\n\0\0\0\n\0\0\0\1\0\x18\0"s + std::string(24, '\0'));
  EXPECT_EQ(folder.ColoursIn("a.bmp"), ColoursOf(PixelsOf(bitmap)));

  EXPECT_FALSE(CFBitmap::SaveImageToBmp(folder.Path("a.bmp"), nullptr));
  // The disk is full from here on. The failed save must leave the earlier file byte for byte.
  const auto fault = test::FileFault::FullDisk();
  EXPECT_FALSE(CFBitmap::SaveImageToBmp(folder.Path("a.bmp"), NumberedBitmap(3, 3)));
  EXPECT_EQ(folder.Read("a.bmp"), saved);
}

TEST(BitmapFile, ALargeBitmapIsSavedWhereNoSecondCopyFitsAndCopiesFailCleanly) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "A sanitizer reserves more address space than the limit.";
#endif
  constexpr int kSide = 4096;
  const test::ScratchFolder folder;
  const auto save = [&] {
    // The first number in statm is the process's address space in pages, so the limit below starts
    // from what is already in use.
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    // The bitmap takes 64 MiB and 24 MiB are spare. A second bitmap needs 64 and a whole file 48,
    // so saving has to work in smaller pieces.
    statm >> pages;
    // Room for the bitmap and some, but not for a whole file or a second bitmap beside it.
    const rlim_t room = pages * sysconf(_SC_PAGESIZE) + (kSide * kSide * sizeof(Pixel)) + (24 << 20);
    const rlimit limit{.rlim_cur = room, .rlim_max = room};
    setrlimit(RLIMIT_AS, &limit);
    CEnBitmap bitmap;
    const bool isMade = bitmap.Attach(NumberedBitmap(kSide, kSide));
    CBitmap cell;
    CFBitmap::ImagePartition(&bitmap, &cell, 1, 1);
    CEnBitmap copy;
    C32BitImageProcessor unchanged;
    // Each copy must report failure in its own way, by a null handle, FALSE or an empty result,
    // and must not end the process.
    const bool copiesFail = CFBitmap::CopyBitmap(bitmap) == nullptr && !cell.GetSafeHandle() &&
                            !copy.CopyImage(&bitmap) && !bitmap.ProcessImage(&unchanged) &&
                            EncodeBmp(bitmap.GetPixels(), 24).empty();
    const bool isSaved = CFBitmap::SaveImageToBmp(folder.Path("a.bmp"), bitmap);
    // The exit code tells which step failed: 2 making the bitmap, 3 the copies, 4 the save.
    std::_Exit(!isMade ? 2 : !copiesFail ? 3 : !isSaved ? 4 : 0);
  };
  EXPECT_EXIT(save(), testing::ExitedWithCode(0), "");
  const std::string saved = folder.Read("a.bmp");
  ASSERT_EQ(saved.size(), 54U + 3 * kSide * kSide);
  const auto pixelAt = [&](int x, int y) {
    // Rows lie bottom up and each pixel is blue, green, red. No padding enters the sum, as 3 *
    // 4096 is a multiple of 4.
    const std::size_t at = 54 + 3 * (static_cast<std::size_t>(kSide - 1 - y) * kSide + x);
    return RGB(saved[at + 2], saved[at + 1], saved[at]);
  };
  EXPECT_EQ(pixelAt(0, 0), RGB(0, 0, 7));
  EXPECT_EQ(pixelAt(kSide - 1, kSide - 1), RGB(255, 255, 7));
  EXPECT_EQ(pixelAt(1, 2), RGB(1, 2, 7));
}

TEST(BitmapFile, HasAPaletteOnAnEightBitScreen) {
  const test::VirtualDisplay display(8);
  const test::ScratchFolder folder;
  ASSERT_TRUE(CFBitmap::SaveImageToBmp(folder.Path("a.bmp"), NumberedBitmap(10, 10)));
  // The headers take 54 bytes and 256 palette entries 1024, together 1078. A row of 10 bytes is
  // padded to 12.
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
  // A successful load deletes the previous bitmap, so its old handle no longer gives pixels.
  EXPECT_FALSE(PixelsOf(first));

  EXPECT_FALSE(bitmap.LoadBitmapA(102));
  EXPECT_FALSE(bitmap.LoadBitmapA(folder.Write("broken.bmp", "BM")));
  EXPECT_FALSE(CFBitmap::LoadBitmapA(&bitmap, "missing.bmp"));
  // A missing resource, a broken file and the static call leave no trace. Only the member call on
  // a missing file writes one.
  EXPECT_THAT(trace.Text(), IsEmpty());
  EXPECT_FALSE(bitmap.LoadBitmapA("missing.bmp"));
  EXPECT_EQ(trace.Text(), "\n WqPublic: 缺少文件： missing.bmp");
  // The size still belongs to the last load that succeeded.
  EXPECT_EQ(bitmap.GetSize(), CSize(200, 100));
  EXPECT_EQ(CFBitmap::GetSize(&bitmap), CSize(200, 100));
}

}  // namespace
}  // namespace dqv
