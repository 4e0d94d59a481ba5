// Frames as a user meets them, the built program under Xvfb with real keys and clicks: frames made
// with Ctrl+Shift+D and stepped through, the strip that comes with them and a click on a picture
// there, the onion skin on and off, playback started and stopped, a frame removal undone, and an
// animation file opened, changed and saved. The window with the strip and the onion skin is left
// as frames.png in the build tree, the README's picture of them.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ProgramUnderX.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

constexpr int kSurface = 340;
constexpr int kStrip = 84;  // the strip's height (kStripHeight)
// The middle of frame i's picture in the strip, in the window.
constexpr int PictureX(int i) { return 4 + i * 56 + 26; }
constexpr int kPictureY = kSurface + 24 + 26;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

QJsonDocument Json(const std::string& text) {
  return QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

// A tint, antialiased or not: clearly more blue than red, or red than blue.
bool Bluish(Rgb c) { return (c & 0xFF) >= ((c >> 16) & 0xFF) + 24; }
bool Reddish(Rgb c) { return ((c >> 16) & 0xFF) >= (c & 0xFF) + 24; }

const Expected kChainAtStart[] = {{"chain root", 10, 310, kOrange},
                                  {"where it is dragged to", 30, 290, kWhite}};
const Expected kChainDragged[] = {{"chain root, dragged", 30, 290, kOrange},
                                  {"where it started", 10, 310, kWhite}};

class FramesE2e : public ProgramUnderX {
 protected:
  void SetUp() override {
    dir_ = std::string(STICKPOSE_E2E_OUTPUT_DIR) + "/frames-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ + "/walk.stickpose";
    Prepare();
    ProgramUnderX::SetUp();
  }
  virtual void Prepare() { fs::copy_file(STICKPOSE_STARTUP_POSE, file_); }
  std::vector<std::string> ProgramCommand() const override { return {STICKPOSE_EXE, file_}; }

  void Press(KeySym key) {
    MoveTo(300, 20);
    Key(key, true);
    Key(key, false);
  }
  void With(KeySym modifier, KeySym key) {
    MoveTo(300, 20);
    Key(modifier, true);
    Key(key, true);
    Key(key, false);
    Key(modifier, false);
  }
  void NewFrame() { Chord({XK_Control_L, XK_Shift_L, XK_d}); }
  int Height() { return Grab().Height; }
  bool HeightBecomes(int h) {
    return WaitUntil([&] { return Height() == h; });
  }
  void Click(int x, int y) {
    MoveTo(x, y);
    Button(1, true);
    Button(1, false);
  }

  std::string dir_;
  std::string file_;
};

TEST_F(FramesE2e, MakeStepClickPlayStopOnionSkinAndUndoARemoval) {
  ASSERT_EQ(Height(), kSurface) << "one frame: no strip";
  NewFrame();
  ASSERT_TRUE(HeightBecomes(kSurface + kStrip)) << "the strip below the surface";
  ExpectPixels(kStartUp);
  Drag(10, 310, 30, 290);
  ExpectPixels(kChainDragged);
  EXPECT_EQ(TitleAfterWaiting("Form1"), "Form1");

  Press(XK_Left);
  ExpectPixels(kChainAtStart);
  Press(XK_Right);
  ExpectPixels(kChainDragged);
  Press(XK_Home);
  ExpectPixels(kChainAtStart);
  Press(XK_End);
  ExpectPixels(kChainDragged);
  // A click on the first frame's picture goes to it; the mark goes along.
  Click(PictureX(0), kPictureY);
  ExpectPixels(kChainAtStart);
  EXPECT_TRUE(WaitUntil([&] { return Bluish(Grab().At(PictureX(0) - 27, kPictureY)); }))
      << "the current picture marked";

  // The onion skin: the next frame's chain in light blue where only it lies, then gone again.
  Press(XK_o);
  EXPECT_TRUE(WaitUntil([&] { return Bluish(Grab().At(300, 290)); }))
      << "the frame after: " << Hex(Grab().At(300, 290));
  EXPECT_EQ(Hex(Grab().At(10, 310)), Hex(kOrange)) << "the current frame over it";
  Press(XK_End);
  EXPECT_TRUE(WaitUntil([&] { return Reddish(Grab().At(300, 310)); })) << "the frame before";
  {
    const Picture shot = Grab();
    QImage image(shot.Width, shot.Height, QImage::Format_RGB32);
    for (int y = 0; y < shot.Height; ++y) {
      for (int x = 0; x < shot.Width; ++x) image.setPixel(x, y, 0xFF000000u | shot.At(x, y));
    }
    image.save(QString::fromStdString(std::string(STICKPOSE_E2E_OUTPUT_DIR) + "/frames.png"));
  }
  Press(XK_o);
  EXPECT_TRUE(WaitUntil([&] { return Grab().At(300, 310) == kWhite; }));

  // Playback shows both frames in turn, and Space stops it on one.
  Press(XK_space);
  bool first = false, second = false;
  WaitUntil([&] {
    const Picture p = Grab();
    first = first || (p.At(10, 310) == kOrange && p.At(30, 290) == kWhite);
    second = second || (p.At(30, 290) == kOrange && p.At(10, 310) == kWhite);
    return first && second;
  });
  EXPECT_TRUE(first && second) << "playback shows every frame";
  Press(XK_space);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Picture stopped = Grab();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(Grab().Pixels, stopped.Pixels) << "stopped";
  EXPECT_EQ(Title(), "Form1") << "the title stays through playback";

  // Ctrl+Delete with two frames leaves one and takes the strip away; Ctrl+Z brings both back.
  Press(XK_End);
  ExpectPixels(kChainDragged);
  With(XK_Control_L, XK_Delete);
  ASSERT_TRUE(HeightBecomes(kSurface)) << "one frame left, no strip";
  ExpectPixels(kChainAtStart);
  With(XK_Control_L, XK_z);
  ASSERT_TRUE(HeightBecomes(kSurface + kStrip));
  ExpectPixels(kChainDragged);
  Press(XK_Left);
  ExpectPixels(kChainAtStart);
}

// An animation of two frames at 24 a second, the chain moved in the second, written as another
// program would write it.
class AnimationFile : public FramesE2e {
 protected:
  void Prepare() override {
    const QJsonObject start = Json(Slurp(STICKPOSE_STARTUP_POSE)).object();
    QJsonArray frames;
    for (int dx : {0, 20}) {
      QJsonArray figures = start["figures"].toArray();
      for (int k = 0; k < figures.size(); ++k) {
        QJsonObject f = figures[k].toObject();
        f["Id"] = k + 1;
        if (k == 1) {
          QJsonArray points;
          for (const QJsonValue p : f["Points"].toArray()) {
            points.append(QJsonArray{p.toArray()[0].toDouble() + dx, p.toArray()[1].toDouble() - dx});
          }
          f["Points"] = points;
        }
        figures[k] = f;
      }
      frames.append(QJsonObject{{"figures", figures}});
    }
    const QJsonObject doc{{"format", "stickpose pose"}, {"version", 3}, {"FrameRate", 24},
                          {"Frames", frames}};
    const QByteArray text = QJsonDocument(doc).toJson();
    std::ofstream(file_, std::ios::binary).write(text.constData(), text.size());
  }
};

TEST_F(AnimationFile, OpensWithItsStripAndCtrlSSavesEveryFrame) {
  ASSERT_TRUE(HeightBecomes(kSurface + kStrip));
  ExpectPixels(kChainAtStart);
  Press(XK_Right);
  ExpectPixels(kChainDragged);
  const std::string opened = Slurp(file_);
  Drag(170, 170, 200, 170);  // the manikin's root, in the second frame
  With(XK_Control_L, XK_s);
  std::string saved;
  WaitUntil([&] { return (saved = Slurp(file_)) != opened; });
  const QJsonObject doc = Json(saved).object();
  EXPECT_EQ(doc["version"].toInt(), 3);
  EXPECT_EQ(doc["FrameRate"].toInt(), 24);
  const QJsonArray frames = doc["Frames"].toArray();
  ASSERT_EQ(frames.size(), 2);
  auto root = [&](int frame, int figure) {
    const QJsonArray p = frames[frame].toObject()["figures"].toArray()[figure].toObject()["Points"]
                             .toArray()[0]
                             .toArray();
    return std::make_pair(p[0].toDouble(), p[1].toDouble());
  };
  EXPECT_EQ(root(0, 0), std::make_pair(170.0, 170.0)) << "the first frame as it was";
  EXPECT_EQ(root(1, 0), std::make_pair(200.0, 170.0)) << "the drag in the second";
  EXPECT_EQ(root(1, 1), std::make_pair(30.0, 290.0));
  EXPECT_EQ(frames[1].toObject()["figures"].toArray()[1].toObject()["Id"].toInt(), 2);
}

// Two keys made with real input: both feet pinned, a copy of the frame with the root dragged down
// between them; T on the first makes the frame halfway, where the feet are on their pins and the
// root halfway down, as the saved file says.
TEST_F(FramesE2e, TPutsTheFrameHalfwayWithTheFeetOnTheirPins) {
  ExpectPixels(kStartUp);
  // P acts where the window has seen the pointer: over a handle it shows another shape than the
  // arrow it shows away from them all.
  MoveTo(300, 40);
  std::vector<unsigned long> arrow;
  ASSERT_TRUE(WaitUntil([&] { return !(arrow = CursorImage()).empty(); }));
  for (const auto& [x, y] : {std::pair{116, 299}, std::pair{224, 299}}) {
    MoveTo(300, 40);
    ASSERT_TRUE(WaitUntil([&] { return CursorImage() == arrow; }));
    MoveTo(x, y);
    ASSERT_TRUE(WaitUntil([&] { return CursorImage() != arrow; })) << "not over the foot";
    Key(XK_p, true);
    Key(XK_p, false);
  }
  NewFrame();
  ASSERT_TRUE(HeightBecomes(kSurface + kStrip));
  Drag(170, 170, 170, 200);
  Press(XK_Home);
  Press(XK_t);
  const std::string opened = Slurp(file_);
  With(XK_Control_L, XK_s);
  std::string saved;
  ASSERT_TRUE(WaitUntil([&] { return (saved = Slurp(file_)) != opened; })) << "nothing saved";
  const QJsonArray frames = Json(saved).object()["Frames"].toArray();
  ASSERT_EQ(frames.size(), 3) << "the in-between between the two keys";
  const QJsonObject manikin = frames[1].toObject()["figures"].toArray()[0].toObject();
  const QJsonArray points = manikin["Points"].toArray();
  const QJsonArray pins = manikin["Pins"].toArray();
  ASSERT_EQ(pins.size(), 2) << "both feet pinned between the keys";
  EXPECT_NEAR(points[0].toArray()[0].toDouble(), 170, 1e-9);
  EXPECT_NEAR(points[0].toArray()[1].toDouble(), 185, 1e-9) << "the root halfway";
  for (int k = 0; k < 2; ++k) {
    const QJsonArray pin = pins[k].toArray();
    // A foot is the end of segment 10 or 11, counted from 1: vertex 10 or 11.
    const QJsonArray foot = points[pin[0].toInt()].toArray();
    EXPECT_NEAR(foot[0].toDouble(), pin[1].toDouble(), 1e-9) << "foot " << k;
    EXPECT_NEAR(foot[1].toDouble(), pin[2].toDouble(), 1e-9) << "foot " << k;
    const QJsonArray first = frames[0].toObject()["figures"].toArray()[0].toObject()["Pins"]
                                 .toArray()[k]
                                 .toArray();
    EXPECT_EQ(pin[1].toDouble(), first[1].toDouble()) << "the pin where it was in the keys";
    EXPECT_EQ(pin[2].toDouble(), first[2].toDouble());
  }
}

#ifdef STICKPOSE_OPENBOX
// Under a window manager, which leaves a window where it is when it grows: a window near the foot
// of the screen moves up as the strip comes, so that the strip is in sight.
class FramesUnderOpenbox : public FramesE2e {
 protected:
  const char* WindowManager() const override { return STICKPOSE_OPENBOX; }

  // Where the window's client area lies on the screen, and how tall it is.
  std::pair<int, int> TopAndHeight() {
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(dpy_, win_, DefaultRootWindow(dpy_), 0, 0, &rx, &ry, &child);
    return {ry, Height()};
  }
};

TEST_F(FramesUnderOpenbox, TheStripNearTheFootOfTheScreenMovesTheWindowUpIntoSight) {
  ExpectPixels(kStartUp);
  const int screen = DisplayHeight(dpy_, DefaultScreen(dpy_));
  const int low = screen - kSurface - 12;
  XMoveWindow(dpy_, win_, 100, low);
  XSync(dpy_, False);
  ASSERT_TRUE(WaitUntil([&] { return std::abs(TopAndHeight().first - low) <= 40; }))
      << "the window manager did not move the window near the foot: at "
      << TopAndHeight().first;
  NewFrame();
  ASSERT_TRUE(HeightBecomes(kSurface + kStrip));
  EXPECT_TRUE(WaitUntil([&] {
    const auto [top, height] = TopAndHeight();
    return top >= 0 && top + height <= screen;
  })) << "the strip ends at " << TopAndHeight().first + TopAndHeight().second << " of " << screen;
}
#endif

}  // namespace
