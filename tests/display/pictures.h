#pragma once

#include "dqv/display/enbitmap.h"
#include "support/childprocess.h"
#include "testing.h"

namespace dqv {

inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kGreen = RGB(0, 255, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);

inline COLORREF ColourAt(HBITMAP bitmap, int x, int y) {
  const Pixmap pixels = PixelsOf(bitmap);
  return pixels.Bounds().PtInRect({x, y}) ? ToColour(pixels.Row(y)[x]) : CLR_INVALID;
}

inline std::vector<COLORREF> ColoursOf(const Pixmap& pixels) {
  std::vector<COLORREF> colours(pixels.Count());
  std::transform(pixels.Row(0), pixels.Row(0) + pixels.Count(), colours.begin(), ToColour);
  return colours;
}

/// Each pixel tells its place: red is x and green is y.
inline HBITMAP NumberedBitmap(int width, int height) {
  const Pixmap pixels({width, height});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.Row(y)[x] = ToPixel(RGB(x, y, 7));
  }
  return CreateBitmap(pixels);
}

/// Frames of `side` by `side` blue pixels on a screen of that size, each some 27 KB at the largest side: every code of
/// the compression stands for one more pixel than the one before, up to the largest code.
inline std::string GifBomb(int side, int frames) {
  const auto word = [](int value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  };
  constexpr int kRootBits = 2;
  constexpr unsigned kFirstFree = (1U << kRootBits) + 2;
  constexpr unsigned kMostCodes = 4096;
  std::string codes;
  unsigned long long bits = 0;
  int bitCount = 0;
  int width = kRootBits + 1;
  const auto put = [&](unsigned code) {
    bits |= static_cast<unsigned long long>(code) << bitCount;
    for (bitCount += width; bitCount >= 8; bitCount -= 8, bits >>= 8) codes += static_cast<char>(bits & 0xFF);
  };
  put(1U << kRootBits);
  unsigned learnt = 0;
  for (long long left = 1LL * side * side, run = 1; left > 0;) {
    put(run == 1 ? 0 : kFirstFree + static_cast<unsigned>(run) - 2);
    left -= run;
    if (kFirstFree + learnt < kMostCodes) {
      ++learnt;
      ++run;
      if (kFirstFree + learnt > 1U << width) ++width;
    }
  }
  put((1U << kRootBits) + 1);
  if (bitCount > 0) codes += static_cast<char>(bits & 0xFF);

  std::string frame = "\x2C" + word(0) + word(0) + word(side) + word(side) + '\0' + static_cast<char>(kRootBits);
  for (std::size_t at = 0; at < codes.size(); at += 255) {
    const std::string piece = codes.substr(at, 255);
    frame += static_cast<char>(piece.size()) + piece;
  }
  frame += '\0';
  std::string file = "GIF89a" + word(side) + word(side) + std::string("\x80\0\0\0\0\xFF\0\0\0", 9);
  for (int i = 0; i < frames; ++i) file += frame;
  return file + ';';
}

/// A folder in which ImageMagick makes and reads pictures.
class PictureFolder : public test::ScratchFolder {
 public:
  /// The arguments are separated by blanks.
  std::string Convert(const std::string& arguments) const {
    std::vector<std::string> command = {"convert", "-limit", "thread", "1"};
    std::istringstream words(arguments);
    for (std::string word; words >> word;) command.push_back(word);
    const test::ProcessResult result = test::RunProcess(command, Native());
    EXPECT_EQ(result.status, 0) << result.output;
    return result.output;
  }

  /// What ImageMagick sees in the file, over white.
  std::vector<COLORREF> ColoursIn(const std::string& name) const {
    const std::string bytes = Convert(name + " -colorspace sRGB -background white -alpha remove -depth 8 rgb:-");
    std::vector<COLORREF> colours;
    for (std::size_t at = 0; at + 2 < bytes.size(); at += 3)
      colours.push_back(RGB(bytes[at], bytes[at + 1], bytes[at + 2]));
    return colours;
  }
};

}  // namespace dqv
