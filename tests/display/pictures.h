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
