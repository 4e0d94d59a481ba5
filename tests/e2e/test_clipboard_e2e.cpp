// Copy and paste of the built program through the real X clipboard, read and written with xclip as
// another program would: Ctrl+C offers the PNG of the surface and the pose as JSON; a pose written
// with xclip and pasted with Ctrl+V moves the handles on screen; a bad text leaves them and shows
// the warning box, a window of its own, which is then closed.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ProgramUnderX.h"

namespace {

using namespace e2e;

class Clipboard : public ProgramUnderX {
 protected:
  // What xclip reads from the clipboard under that target; empty when it offers none.
  std::string ClipboardData(const std::string& target) {
    const std::string command =
        "DISPLAY=" + display_ + " xclip -selection clipboard -t '" + target + "' -o 2>/dev/null";
    std::string bytes;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buf[4096];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) bytes.append(buf, n);
      pclose(pipe);
    }
    return bytes;
  }

  // Makes xclip own the clipboard with that text, as a text editor's copy would.
  void SetClipboardText(const std::string& text) {
    const std::string command =
        "DISPLAY=" + display_ + " xclip -selection clipboard -i 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "w");
    ASSERT_NE(pipe, nullptr);
    std::fwrite(text.data(), 1, text.size(), pipe);
    ASSERT_EQ(pclose(pipe), 0) << "xclip failed";
    ASSERT_TRUE(WaitUntil([&] { return ClipboardData("UTF8_STRING") == text; }));
  }

  // Ctrl with a letter key, with the pointer over the surface so the window has the keyboard.
  void CtrlKey(KeySym key) {
    MoveTo(300, 20);
    Key(XK_Control_L, true);
    Key(key, true);
    Key(key, false);
    Key(XK_Control_L, false);
  }

  // The program's mapped top-level windows other than its main window: the warning box.
  std::vector<Window> OtherWindows() {
    std::vector<Window> others = ProgramWindows();
    others.erase(std::remove(others.begin(), others.end(), win_), others.end());
    return others;
  }

  // The pose the program copied, once the clipboard offers it.
  std::string CopiedPose() {
    std::string pose;
    WaitUntil([&] { return !(pose = ClipboardData("application/x-stickpose-pose")).empty(); });
    return pose;
  }
};

TEST_F(Clipboard, CtrlCOffersTheSurfaceAsPngAndThePoseAsJson) {
  CtrlKey(XK_c);
  const std::string pose = CopiedPose();
  ASSERT_FALSE(pose.empty()) << "no pose on the clipboard";
  EXPECT_EQ(ClipboardData("UTF8_STRING"), pose);

  const std::string png = ClipboardData("image/png");
  const QImage image =
      QImage::fromData(QByteArray(png.data(), static_cast<qsizetype>(png.size())), "PNG");
  ASSERT_FALSE(image.isNull()) << "no PNG on the clipboard (" << png.size() << " bytes)";
  EXPECT_EQ(image.width(), 340);
  EXPECT_EQ(image.height(), 340);
  for (const Expected& e : kStartUp) {
    EXPECT_EQ(Hex(image.pixel(e.X, e.Y) & 0xFFFFFF), Hex(e.Color))
        << e.What << " at (" << e.X << ", " << e.Y << ")";
  }
  // The picture on the clipboard is what the screen shows.
  const Picture screen = Grab();
  int differing = 0;
  for (int y = 0; y < 340; ++y) {
    for (int x = 0; x < 340; ++x) differing += (image.pixel(x, y) & 0xFFFFFF) != screen.At(x, y);
  }
  EXPECT_EQ(differing, 0);

  QJsonParseError error{};
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray(pose.data(), static_cast<qsizetype>(pose.size())), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  const QJsonObject root = doc.object();
  EXPECT_EQ(root["format"].toString(), "stickpose pose");
  EXPECT_EQ(root["version"].toInt(), 1);
  const QJsonArray figures = root["figures"].toArray();
  ASSERT_EQ(figures.size(), 2);
  const QJsonArray chainRoot = figures[1].toObject()["Points"].toArray()[0].toArray();
  EXPECT_EQ(chainRoot[0].toDouble(), 10);
  EXPECT_EQ(chainRoot[1].toDouble(), 310);
  EXPECT_EQ(figures[0].toObject()["Points"].toArray().size(), 12);
}

TEST_F(Clipboard, APoseWrittenWithXclipIsPastedAndABadTextIsRefusedInABox) {
  CtrlKey(XK_c);
  const std::string startUp = CopiedPose();
  ASSERT_FALSE(startUp.empty());
  Drag(10, 310, 30, 290);
  const Expected moved[] = {
      {"chain root, moved", 30, 290, kOrange},
      {"where the chain root was", 10, 310, kWhite},
  };
  ExpectPixels(moved);

  SetClipboardText(startUp);
  CtrlKey(XK_v);
  const Expected back[] = {
      {"chain root, pasted back", 10, 310, kOrange},
      {"chain joint 1, pasted back", 63, 310, kRed},
      {"where the moved root was", 30, 290, kWhite},
  };
  ExpectPixels(back);
  EXPECT_TRUE(OtherWindows().empty()) << "a box after a sound paste";

  Drag(10, 310, 30, 290);
  ExpectPixels(moved);
  SetClipboardText("{\"format\": \"stickpose pose\", \"version\": 1, \"figures\": [1, 2]}");
  CtrlKey(XK_v);
  std::vector<Window> boxes;
  ASSERT_TRUE(WaitUntil([&] { return !(boxes = OtherWindows()).empty(); }))
      << "no warning box appeared";
  EXPECT_EQ(boxes.size(), 1u);
  ExpectPixels(moved);
  for (Window w : boxes) Close(w);
  EXPECT_TRUE(WaitUntil([&] { return OtherWindows().empty(); })) << "the box did not close";
  ExpectPixels(moved);

  // The window goes on working: a drag after the box still moves the figure.
  Drag(30, 290, 50, 270);
  const Expected after[] = {{"chain root, dragged after the box", 50, 270, kOrange}};
  ExpectPixels(after);
}

}  // namespace
