/*
 * Feeds small result texts to toolpath_svg and checks the SVG text that comes back; draw_toolpath
 * and its file handling are not exercised. The first two tests share one input and its complete
 * expected picture, so a change to a margin, a label or the order of the elements shows up there.
 * The later checks look for fragments only, which leaves the rest of the picture free to change.
 * Expected pixels follow from the extent of the points, so a changed input needs its numbers
 * worked out again.
 */
#include "testing/toolpath_svg.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace kvl::testing {
namespace {

// A header and four moves: a rapid (the first point: nothing drawn), a
// plunge, a cut and a rapid back up.
const std::string kFiveLines =
    "      1.30         0\r\n"
    "     0.000     0.000    25.000 -1001\r\n"
    "     0.000     0.000    -1.200 -1002\r\n"
    "    20.000    10.000    -1.200 -1003\r\n"
    "    20.000    10.000    25.000 -1001\r\n";

// The plan at 36 pixels a unit (720 pixels for the 20 of X), the elevation
// at 500 / 26.2 (its 26.2 of Z fills 500 pixels).
const std::string kFiveLinesPicture =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"1132\" viewBox=\"0 0 800 1132\" "
    "font-family=\"sans-serif\" font-size=\"12\">\n"
    "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
    "<text x=\"40\" y=\"20\" font-size=\"14\">outil3.res</text>\n"
    "<text x=\"40\" y=\"52\">plan (XY), X 0.000 to 20.000, Y 0.000 to 10.000</text>\n"
    "<g fill=\"none\" stroke-width=\"1\">\n"
    "<path d=\"M40.0 416.0 L40.0 416.0\" stroke=\"#ff8c00\"/>\n"
    "<path d=\"M40.0 416.0 L760.0 56.0\" stroke=\"#1f5fd0\"/>\n"
    "<path d=\"M760.0 56.0 L760.0 56.0\" stroke=\"#808080\" stroke-dasharray=\"4 3\"/>\n"
    "</g>\n"
    "<text x=\"40\" y=\"468\">elevation (XZ), Z -1.200 to 25.000</text>\n"
    "<g fill=\"none\" stroke-width=\"1\">\n"
    "<path d=\"M40.0 472.0 L40.0 972.0\" stroke=\"#ff8c00\"/>\n"
    "<path d=\"M40.0 972.0 L760.0 972.0\" stroke=\"#1f5fd0\"/>\n"
    "<path d=\"M760.0 972.0 L760.0 472.0\" stroke=\"#808080\" stroke-dasharray=\"4 3\"/>\n"
    "</g>\n"
    "<text x=\"40\" y=\"1028\">header: 1.30 0</text>\n"
    "<text x=\"40\" y=\"1044\">-1001 rapid: 2</text>\n"
    "<text x=\"40\" y=\"1060\">-1002 plunge or ramp: 1</text>\n"
    "<text x=\"40\" y=\"1076\">-1003 cut: 1</text>\n"
    "<text x=\"40\" y=\"1092\">-1004 block marker: 0</text>\n"
    "</svg>\n";

TEST(ToolpathPicture, FiveLines) { EXPECT_EQ(toolpath_svg(kFiveLines, "outil3.res"), kFiveLinesPicture); }

TEST(ToolpathPicture, LineEndsLocaleAndLinesThatDoNotRead) {
  std::string lf = kFiveLines;
  // Each pass drops one CR and leaves its LF, so the search ends once no pair is left.
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  EXPECT_EQ(toolpath_svg(lf, "outil3.res"), kFiveLinesPicture);
  // A process locale with decimal commas changes nothing.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr || std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr) {
    EXPECT_EQ(toolpath_svg(kFiveLines, "outil3.res"), kFiveLinesPicture);
    // The locale belongs to the whole process, so it is put back before later tests run.
    std::setlocale(LC_ALL, "C");
  }
  // One added line that does not read must give a count of exactly 1, and the title's markup
  // characters must come out escaped.
  const std::string picture = toolpath_svg(kFiveLines + "   garbage\r\n", "a&b<c>");
  EXPECT_NE(picture.find(">a&amp;b&lt;c&gt;</text>"), std::string::npos);
  EXPECT_NE(picture.find(">lines not read: 1</text>"), std::string::npos);
}

TEST(ToolpathPicture, ABlockMarkerLiftsThePen) {
  const std::string picture = toolpath_svg(
      "      1.30         0\r\n"
      "     0.000     0.000    -1.000 -1003\r\n"
      "     5.000     0.000    -1.000 -1003\r\n"
      "  99999.00  99999.00  99999.00 -1004\r\n"
      "    10.000     0.000    -1.000 -1003\r\n"
      "    20.000     0.000    -1.000 -1003\r\n",
      "t");
  // Two cut runs in each view, none across the marker.
  std::size_t paths = 0;
  // Starting one past the last hit moves the search on, so each path element is counted once.
  for (std::size_t at = picture.find("<path"); at != std::string::npos; at = picture.find("<path", at + 1)) ++paths;
  EXPECT_EQ(paths, 4u);
  // X runs from 0 to 20 over 720 pixels, 36 a unit, so x = 5 falls at 40 + 5 * 36 = 220 and x = 10
  // at 400. The marker's 99999 must stay out of the extent, or these pixels would shift.
  EXPECT_NE(picture.find("<path d=\"M40.0 56.0 L220.0 56.0\" stroke=\"#1f5fd0\"/>"), std::string::npos) << picture;
  EXPECT_NE(picture.find("<path d=\"M400.0 56.0 L760.0 56.0\" stroke=\"#1f5fd0\"/>"), std::string::npos) << picture;
  EXPECT_NE(picture.find(">-1004 block marker: 1</text>"), std::string::npos);
}

}  // namespace
}  // namespace kvl::testing
