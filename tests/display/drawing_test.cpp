/*
 * Checks drawing, image processing, bitmap copying and font selection against pictures that are
 * known beforehand. The pixel at x, y of a NumberedBitmap is RGB(x, y, 7), so an expected colour
 * names the source pixel that should have landed there. Canvas joins such a bitmap to a device
 * context, and the small processors Widener, Dot and Resizer serve as stages that ProcessImage
 * runs one after another.
 */
#include <climits>
#include <cstdlib>
#include <cstring>

#include "dqv/display/fbitmap.h"
#include "dqv/display/fmemdc.h"
#include "dqv/display/fsysfont.h"
#include "pictures.h"

namespace dqv {
namespace {

// A device context that draws on its own numbered bitmap. The pixels are attached first, because
// SelectObject needs an existing bitmap.
struct Canvas : CDC {
  Canvas(int width, int height) {
    bitmap.Attach(NumberedBitmap(width, height));
    CreateCompatibleDC(nullptr);
    SelectObject(&bitmap);
  }

  std::vector<COLORREF> Colours() const { return ColoursOf(bitmap.GetPixels()); }

  CBitmap bitmap;
};

/// Changes the width by a factor, taking the nearest pixel.
struct Widener : C32BitImageProcessor {
  explicit Widener(double by) : factor(by) {}

  CSize GetDestinationSize(CSize size) override { return {static_cast<LONG>(size.cx * factor), size.cy}; }
  BOOL ProcessBlock(RGBX* from, CSize fromSize, RGBX* to, CSize toSize, COLORREF /*colour*/) override {
    // The index runs over all rows at once and still stays in its row: from width 5 to 10, i = 13
    // is row 1, column 3, and 13 * 5 / 10 = 6 is row 1, column 1.
    for (int i = 0; i < toSize.cx * toSize.cy; ++i) to[i] = from[i * fromSize.cx / toSize.cx];
    return succeeds;
  }

  double factor;
  bool succeeds = true;
};

/// Writes only its first pixel, in the colour it is given.
struct Dot : C32BitImageProcessor {
  BOOL ProcessBlock(RGBX* /*from*/, CSize /*fromSize*/, RGBX* to, CSize /*toSize*/, COLORREF colour) override {
    to[0] = colour;
    return TRUE;
  }
};

/// Gives one size after another, and leaves the pixels to the default.
struct Resizer : C32BitImageProcessor {
  Resizer(CSize first, CSize later) : sizes{first, later} {}
  // The first call returns the first size and puts the second in its place, so later calls return
  // the second.
  CSize GetDestinationSize(CSize /*size*/) override { return std::exchange(sizes[0], sizes[1]); }

  CSize sizes[2];
};

TEST(DeviceContext, TransfersAreClippedAndMayOverlap) {
  Canvas canvas(10, 10);
  canvas.IntersectClipRect({0, 0, 8, 10});
  // Target x, y takes source x - 1, y - 2, so 7, 9 gets RGB(6, 7, 7). A plain copy from the top
  // down would read rows that it had already written and leave RGB(3, 1, 7) there.
  EXPECT_TRUE(canvas.BitBlt(1, 1, 20, 20, &canvas, 0, -1, SRCCOPY));
  EXPECT_EQ(ColourAt(canvas.bitmap, 7, 9), RGB(6, 7, 7));
  EXPECT_EQ(ColourAt(canvas.bitmap, 8, 9), RGB(8, 9, 7));
  // The source of this pixel would be row -1, so it keeps its colour.
  EXPECT_EQ(ColourAt(canvas.bitmap, 3, 1), RGB(3, 1, 7));

  // Source corner plus size, INT_MAX + INT_MAX, overflows an int.
  EXPECT_TRUE(canvas.BitBlt(INT_MIN, INT_MAX, INT_MAX, INT_MIN, &canvas, INT_MAX, INT_MIN, SRCCOPY));
  EXPECT_FALSE(canvas.BitBlt(0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
  EXPECT_FALSE(CDC().BitBlt(0, 0, 1, 1, &canvas, 0, 0, SRCCOPY));
  // The context must go on drawing after the bitmap object is deleted. The rectangle is 2^32 - 1
  // wide, more than an int holds.
  canvas.bitmap.DeleteObject();
  canvas.FillSolidRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, kRed);
  EXPECT_EQ(canvas.GetPixel(7, 9), kRed);
}

TEST(DeviceContext, ATransferBetweenScalesStretchesAndFlips) {
  const Canvas source(4, 4);
  Canvas target(8, 8);
  // The mode comes first, since extents count only in a scalable mode. Logical x, y then lands at
  // 2x, 8 - 2y, so the source doubles in size and its row 0 ends up at the bottom.
  target.SetMapMode(MM_ANISOTROPIC);
  target.SetViewportExt(2, -2);
  target.SetViewportOrg(0, 8);
  target.BitBlt(0, 0, 4, 4, &source, 0, 0, SRCCOPY);
  EXPECT_EQ(ColourAt(target.bitmap, 1, 7), RGB(0, 0, 7));
  EXPECT_EQ(ColourAt(target.bitmap, 6, 0), RGB(3, 3, 7));
}

TEST(MemoryContext, BufferingGivesThePictureOfDirectDrawingButOnlyAtTheEnd) {
  struct Case {
    int mode;
    CRect area;
    CRect mark;
  };
  for (const Case& c :
       {Case{MM_TEXT, {5, 6, 30, 20}, {8, 9, 12, 11}}, Case{MM_LOENGLISH, {25, -50, 75, -25}, {50, -25, 75, -50}},
        Case{MM_ANISOTROPIC, {2, 3, 12, 15}, {4, 4, 6, 9}}}) {
    const auto draw = [&](bool wantsBuffer) {
      Canvas target(90, 60);
      target.SetMapMode(c.mode);
      // Only the anisotropic case is scaled by this: its area 2, 3, 12, 15 becomes 6, 6, 36, 30 in
      // pixels. The fixed modes ignore it.
      target.SetViewportExt(3, 2);
      target.SetBkColor(kGreen);
      const auto untouched = target.Colours();
      {
        // The inner block ends the context's life, which is when a buffered picture reaches the
        // target.
        CFMemDC context(&target, &c.area, wantsBuffer);
        context->FillSolidRect(c.mark, kRed);
        EXPECT_EQ(target.Colours() == untouched, wantsBuffer);
      }
      EXPECT_EQ(target.GetPixel(0, 0), RGB(0, 0, 7));
      return target.Colours();
    };
    const auto buffered = draw(true);
    EXPECT_EQ(buffered, draw(false)) << c.mode;
    // Two equal pictures could both lack the drawing. Green can come only from the background
    // colour, as numbered pixels have blue 7.
    EXPECT_THAT(buffered, testing::IsSupersetOf({kRed, kGreen}));
  }
}

TEST(MemoryContext, CoversTheClipBoxAndNeverBuffersAPrinter) {
  Canvas target(10, 10);
  target.IntersectClipRect({2, 3, 6, 7});
  CRect covered;
  // The temporary dies with this statement and leaves its white background in the clip box, 4 * 4
  // = 16 pixels.
  CFMemDC(&target).GetClipBox(&covered);
  EXPECT_EQ(covered, CRect(2, 3, 6, 7));
  EXPECT_EQ(std::ranges::count(target.Colours(), kWhite), 16);

  target.m_bPrinting = TRUE;
  const CFMemDC onPaper(&target);
  EXPECT_TRUE(onPaper.IsPrinting());
  EXPECT_EQ(onPaper.GetSafeHdc(), target.GetSafeHdc());
  EXPECT_EQ(CFMemDC(nullptr).GetSafeHdc(), nullptr);
}

TEST(Processing, AChainFeedsEachStageWithTheOneBefore) {
  CEnBitmap bitmap(kGreen);
  C32BitImageProcessor plain;
  EXPECT_FALSE(bitmap.ProcessImage(&plain));
  bitmap.Attach(NumberedBitmap(5, 3));
  const auto before = ColoursOf(bitmap.GetPixels());
  Widener wider(2);
  Widener narrower(0.5);
  EXPECT_TRUE(bitmap.ProcessImage(CArray<C32BitImageProcessor*>()));
  // The widths run 5, 10, 10, 20, 10, 5. Doubling repeats each pixel and halving takes every
  // second one, so the first picture returns.
  EXPECT_TRUE(bitmap.ProcessImage({&wider, &plain, &wider, &narrower, &narrower}));
  EXPECT_EQ(ColoursOf(bitmap.GetPixels()), before);

  Dot dot;
  // The dot works on 10 x 3 pixels and writes one, which leaves 29 in the bitmap's own background
  // colour.
  EXPECT_TRUE(bitmap.ProcessImage({&wider, &dot}, kRed));
  EXPECT_EQ(ColourAt(bitmap, 0, 0), kRed);
  EXPECT_EQ(std::ranges::count(ColoursOf(bitmap.GetPixels()), kGreen), 29);

  Resizer taller({10, 500}, {10, 500});
  EXPECT_TRUE(bitmap.ProcessImage(&taller));
  EXPECT_EQ(ColourAt(bitmap, 9, 499), kGreen);
}

TEST(Processing, AFailedStageOrAnImpossibleSizeKeepsTheBitmap) {
  CEnBitmap bitmap;
  HBITMAP held = NumberedBitmap(5, 3);
  bitmap.Attach(held);
  Dot dot;
  Widener failing(2);
  failing.succeeds = false;
  EXPECT_FALSE(bitmap.ProcessImage({&dot, &failing, &dot}));
  EXPECT_FALSE(bitmap.ProcessImage(nullptr));
  // A check of the product alone would pass some of these: -5 * -3 is 15, and 65536 * 65536 is 0
  // in 32 bits. 9 x 9 is a possible size, refused only because the stage had first answered 5 x 3.
  for (const CSize size : {CSize(0, 3), CSize(-5, -3), CSize(65536, 65536), CSize(INT_MAX, INT_MAX), CSize(9, 9)}) {
    Resizer changeable({5, 3}, size);
    Resizer steady(size, size);
    EXPECT_FALSE(bitmap.ProcessImage(&changeable));
    // The comparison stands first so that the steady 9 x 9 stage never runs; it could succeed and
    // replace the held bitmap.
    EXPECT_FALSE(size != CSize(9, 9) && bitmap.ProcessImage(&steady));
  }
  EXPECT_FALSE(bitmap.CopyImage(HBITMAP()));
  EXPECT_EQ(bitmap.GetSafeHandle(), held);
  EXPECT_EQ(ColourAt(bitmap, 4, 2), RGB(4, 2, 7));
}

TEST(Processing, WhatAStageLeavesAloneIsTheBackgroundToTheLastByte) {
  CEnBitmap bitmap(RGB(10, 20, 30));
  bitmap.Attach(NumberedBitmap(100, 50));
  // Memory that the heap hands out again holds whatever its last user left there.
  const std::size_t blockSize = 100 * 50 * sizeof(RGBX);
  for (int round = 0; round < 4; ++round) {
    // All three blocks are held before one is freed, so that three separate pieces of the heap are
    // filled.
    void* blocks[] = {std::malloc(blockSize), std::malloc(blockSize), std::malloc(blockSize)};
    for (void* block : blocks) std::memset(block, 0x7C, blockSize);
    for (void* block : blocks) std::free(block);
  }
  Dot dot;
  ASSERT_TRUE(bitmap.ProcessImage(&dot, kRed));
  const Pixmap pixels = bitmap.GetPixels();
  EXPECT_EQ(pixels.Row(0)[0], 0x00FF0000U);
  // A byte left unset could show up as 0x7C. The background 10, 20, 30 is 0x0A141E, and the top
  // byte must be zero.
  EXPECT_EQ(std::count(pixels.Row(0) + 1, pixels.Row(0) + pixels.Count(), 0x000A141EU), 100 * 50 - 1);
}

TEST(Processing, ADerivedClassReadsThePixelsFromTheTopDown) {
  struct Reader : CEnBitmap {
    using CEnBitmap::GetDIBits32;
  } bitmap;
  EXPECT_EQ(bitmap.GetDIBits32(), nullptr);
  bitmap.Attach(NumberedBitmap(5, 3));
  // The caller owns the block. Index 2 * 5 + 4 is row 2 from the top, column 4.
  const std::unique_ptr<RGBX[]> block(bitmap.GetDIBits32());
  const RGBX& pixel = block[2 * 5 + 4];
  EXPECT_EQ(RGB(pixel.btRed, pixel.btGreen, pixel.btBlue), RGB(4, 2, 7));
}

TEST(Copying, CopiesHavePixelsOfTheirOwn) {
  Canvas source(4, 4);
  CEnBitmap copy;
  ASSERT_TRUE(copy.CopyImage(&source.bitmap));
  ASSERT_TRUE(copy.CopyImage(&copy));
  HBITMAP second = CFBitmap::CopyBitmap(source.bitmap);
  source.FillSolidRect({0, 0, 4, 4}, kRed);
  EXPECT_EQ(ColourAt(copy, 3, 2), RGB(3, 2, 7));
  EXPECT_EQ(ColourAt(second, 3, 2), RGB(3, 2, 7));
  // Copying no bitmap gives one without pixels, not a null handle.
  const Pixmap ofNothing = PixelsOf(CFBitmap::CopyBitmap(nullptr));
  EXPECT_TRUE(ofNothing && ofNothing.Count() == 0);
}

TEST(Copying, AnImageListBecomesAStrip) {
  const Canvas source(33, 16);
  CImageList images;
  images.Create(16, 16);
  CEnBitmap strip;
  strip.Attach(NumberedBitmap(1, 1));
  // An empty list fails and still takes away the bitmap held before.
  EXPECT_FALSE(strip.Copy(images.GetSafeHandle()));
  EXPECT_EQ(strip.GetSafeHandle(), nullptr);

  // 33 / 16 gives two images, and the last column is dropped. The second call returns 2, the index
  // of its first new image.
  images.Add(&source.bitmap);
  EXPECT_EQ(images.Add(&source.bitmap, RGB(17, 1, 7)), 2);
  ASSERT_TRUE(strip.Copy(images.GetSafeHandle()));
  EXPECT_EQ(strip.GetPixels().Size(), CSize(64, 16));
  EXPECT_EQ(ColourAt(strip, 17, 1), RGB(17, 1, 7));
  // Column 49 is column 1 of image 3. It came from source pixel 17, 1, whose colour was named as
  // the mask.
  EXPECT_EQ(ColourAt(strip, 49, 1), kBlack);
  EXPECT_EQ(ColourAt(strip, 63, 15), RGB(31, 15, 7));
}

TEST(Copying, APartitionGoesColumnByColumn) {
  const Canvas source(100, 50);
  CBitmap cells[6];
  CFBitmap::ImagePartition(&source.bitmap, cells, 0, 2);
  CFBitmap::ImagePartition(&source.bitmap, cells, -3, -2);
  EXPECT_EQ(cells[0].GetSafeHandle(), nullptr);
  // Cells are 100 / 3 = 33 by 50 / 2 = 25, so column 99 is left out. Cell 5 is column 2, row 1 and
  // starts at 66, 25.
  CFBitmap::ImagePartition(&source.bitmap, cells, 3, 2);
  EXPECT_EQ(CFBitmap::GetSize(&cells[5]), CSize(33, 25));
  EXPECT_EQ(ColourAt(cells[1], 0, 0), RGB(0, 25, 7));
  EXPECT_EQ(ColourAt(cells[2], 0, 0), RGB(33, 0, 7));
  EXPECT_EQ(ColourAt(cells[5], 32, 24), RGB(98, 49, 7));
}

TEST(Font, ComesFromTheFirstSectionWithATypeface) {
  const test::ScratchFolder folder;
  const std::string sections =
      "[Mine]\nlfFaceName=dejavusans\nlfHeight=-12px\nlfItalic=257\n[Bare]\nlfHeight=9\n"
      "[Long]\nlfFaceName=" +
      std::string(40, 'x') + "\n";
  CFont font;
  LOGFONT made;
  const auto load = [&](const std::string& system) {
    const BOOL result = CFSysFont::GetFont(folder.Write("f.ini", sections + "[System]\n" + system), &font, "Mine");
    made = {};
    font.GetLogFont(&made);
    return result;
  };
  // Without a UserFont the requested section, Mine, comes before DefaultFont. The height is read
  // up to "px", and 257 is cut to a byte, 1.
  EXPECT_TRUE(load("DefaultFont=Long"));
  EXPECT_EQ(std::tuple(made.lfHeight, made.lfItalic, made.lfWeight), std::tuple(-12, 1, 0));
  EXPECT_FALSE(CFSysFont::GetFont(folder.Path("missing.ini"), &font, "Mine"));
  EXPECT_TRUE(font.GetLogFont(&made));

  // UserFont takes the place of Mine, but Bare names no typeface, so Long is next. Its 40 letters
  // are cut to 31 and the font is made, yet the result is FALSE until a font file of that name
  // exists below.
  EXPECT_FALSE(load("UserFont=Bare\nDefaultFont=Long"));
  EXPECT_EQ(made.lfFaceName, std::string(31, 'x'));
  EXPECT_EQ(made.lfHeight, 0);
  folder.Write("fonts/own/" + std::string(31, 'x') + ".TTC", "");
  setenv("XDG_DATA_HOME", folder.Native().c_str(), 1);
  EXPECT_TRUE(load("UserFont=Long"));

  // With no typeface to be found the font is emptied, whereas a missing file left it as it was.
  EXPECT_FALSE(load("UserFont=Bare"));
  EXPECT_FALSE(font.GetLogFont(&made));
}

TEST(Font, DrawsWithoutADisplay) {
  // Counts only pure white pixels. The numbered ground has none, since its blue is 7.
  const auto ink = [](const CString& text, LOGFONT description) {
    Canvas canvas(200, 60);
    CFont font;
    font.CreateFontIndirect(&description);
    canvas.SelectObject(&font);
    canvas.SetTextColor(kWhite);
    EXPECT_TRUE(canvas.TextOut(2, 2, text));
    return std::ranges::count(canvas.Colours(), kWhite);
  };
  const auto normal = ink("Hill", {.lfHeight = -40, .lfFaceName = "DejaVu Sans"});
  EXPECT_GT(normal, ink("Hill", {.lfHeight = 30, .lfFaceName = "DejaVu Sans"}));
  EXPECT_LT(normal, ink("Hill", {.lfHeight = -40, .lfWeight = 700, .lfFaceName = "DejaVu Sans"}));
  // A missing glyph would be the same box for both.
  EXPECT_GT(ink("警"_ansi, {.lfHeight = -40}), 2 * ink("一"_ansi, {.lfHeight = -40}));
}

}  // namespace
}  // namespace dqv
