// The main window as the program shows it: start-up, the grip under presses, moves and releases
// of every button, the keys a drag reads, pointer shapes, and errors escaping a handler. Runs under
// QT_QPA_PLATFORM=offscreen; every button a test presses is released again in TearDown, because
// QtTest keeps its button state in a global.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "BuiltinTypes.h"
#include "FrameStrip.h"
#include "Keyboard.h"
#include "QtApplication.h"
#include "QtForms.h"
#include "Scene.h"
#include "Unit1.h"

namespace {

const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kOrange(255, 136, 0);

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A fresh main window per test, shown and exposed, with the key table clear.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleaseAllKeys();
    SetKeyToggled(VK_CAPITAL, false);
    Application->OnException = nullptr;
    Application->CreateForm(Form1);
    ASSERT_EQ(MainForm(), Form1);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    surface().installEventFilter(&painted_);
    Settle();
  }

  void TearDown() override {
    for (Qt::MouseButton b : held_) QTest::mouseRelease(&surface(), b, {}, QPoint(1, 1));
    held_.clear();
    ReleaseAllKeys();
    SetKeyToggled(VK_CAPITAL, false);
    Application->OnException = nullptr;
    delete Form1;
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(MainForm(), nullptr);
  }

  static TForm1& form() { return *Form1; }
  static TImage& image() { return *Form1->Image1; }
  // Qt's side of the form and of the drawing surface.
  static QWidget& window() { return Widget(form()); }
  static QWidget& surface() { return Widget(image()); }

  void Press(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
    held_.insert(b);
    QTest::mousePress(&surface(), b, m, QPoint(x, y));
  }
  void Release(int x, int y, Qt::MouseButton b = Qt::LeftButton) {
    held_.erase(b);
    QTest::mouseRelease(&surface(), b, {}, QPoint(x, y));
  }
  // A move with the buttons QtTest holds. Only while a button is held: without one, QtTest would
  // move the system cursor instead of sending an event.
  static void Drag(int x, int y) { QTest::mouseMove(&surface(), QPoint(x, y)); }
  // A move with no button held, as mouse tracking delivers it.
  static void Hover(int x, int y) {
    const QPointF local(x, y);
    QMouseEvent e(QEvent::MouseMove, local, surface().mapToGlobal(local), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&surface(), &e);
  }

  // Lets posted events (repaints among them) run for a moment.
  static void Settle(int ms = 50) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // Waits until the image has been painted since `before` paints, for at most a second.
  bool PaintedSince(int before) {
    QElapsedTimer t;
    t.start();
    while (painted_.paints == before && t.elapsed() < 1000) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return painted_.paints > before;
  }

  // A black dot in the bitmap's top left corner, which only a redraw would clear.
  static void Mark() {
    TCanvas& c = image().Canvas();
    c.Pen = TPen{clBlack, 5};
    c.MoveTo(4, 4);
    c.LineTo(4, 4);
  }
  static bool Marked() { return Bitmap(image()).pixelColor(4, 4) != kWhite; }

  static std::vector<TRealPoint> Points(int f) { return form().Figures[f].Points; }

  PaintCounter painted_;
  std::set<Qt::MouseButton> held_;
};

TEST_F(WindowTest, StartsWithBothFiguresDrawnAndNothingHeld) {
  EXPECT_EQ(form().Grip, GripNone);
  EXPECT_EQ(form().Caption(), "Form1");
  EXPECT_EQ(window().windowTitle(), "Form1");
  ASSERT_EQ(form().Figures.size(), 2u);
  EXPECT_EQ(form().Figures[0].Points[0], (TRealPoint{170, 170}));
  EXPECT_EQ(form().Figures[0].Scale, 1.4f);
  EXPECT_EQ(form().Figures[1].Points[0], (TRealPoint{10, 310}));
  EXPECT_EQ(form().Figures[1].Scale, 1.0f);

  const QImage& bitmap = Bitmap(image());
  EXPECT_EQ(bitmap.size(), QSize(340, 340) * bitmap.devicePixelRatio());
  struct Pixel {
    const char* name;
    int x, y;
    QColor colour;
  };
  const Pixel pixels[] = {
      {"manikin root", 170, 170, kOrange},    {"chain root", 10, 310, kOrange},
      {"chain's first joint", 63, 310, kRed}, {"top left", 20, 20, kWhite},
      {"top right", 320, 20, kWhite},         {"right of the manikin", 310, 200, kWhite},
      {"bottom right", 335, 335, kWhite},
  };
  for (const Pixel& p : pixels) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(bitmap.pixelColor(p.x, p.y), p.colour);
  }
}

TEST_F(WindowTest, ShowsTheSurfaceAtTheTopLeftOfA340By340ClientAreaCentredOnTheScreen) {
  EXPECT_EQ(window().size(), QSize(340, 340));
  EXPECT_EQ(surface().geometry(), QRect(0, 0, 340, 340));
  const QPoint screenCentre = window().screen()->availableGeometry().center();
  EXPECT_LE((window().frameGeometry().center() - screenCentre).manhattanLength(), 1);

  // The window is as large as what it shows, and no larger: a resize changes nothing.
  EXPECT_EQ(window().minimumSize(), QSize(340, 340));
  EXPECT_EQ(window().maximumSize(), QSize(340, 340));
  window().resize(400, 380);
  Settle();
  EXPECT_EQ(window().size(), QSize(340, 340));
  EXPECT_EQ(surface().geometry(), QRect(0, 0, 340, 340));
}

// The program grows its window through SetClientSize (a strip below the surface); the fixed size
// follows, and the surface keeps its place with the window colour below it.
TEST_F(WindowTest, TheFixedSizeFollowsSetClientSize) {
  form().SetClientSize(340, 380);
  Settle();
  EXPECT_EQ(window().size(), QSize(340, 380));
  EXPECT_EQ(window().minimumSize(), QSize(340, 380));
  EXPECT_EQ(window().maximumSize(), QSize(340, 380));
  EXPECT_EQ(surface().geometry(), QRect(0, 0, 340, 340));
  const QImage shot = window().grab().toImage();
  EXPECT_EQ(shot.pixelColor(100, 370), window().palette().color(QPalette::Window));
  EXPECT_EQ(shot.pixelColor(170, 170), kOrange);
  window().resize(500, 500);
  Settle();
  EXPECT_EQ(window().size(), QSize(340, 380));
  form().SetClientSize(340, 340);
  Settle();
  EXPECT_EQ(window().size(), QSize(340, 340));
  EXPECT_EQ(window().maximumSize(), QSize(340, 340));
}

// A second frame brings the strip below the surface, shown on the window already on the screen,
// with its text written on the raster canvas; the surface stays where it was.
TEST_F(WindowTest, TheFrameStripShowsBelowTheSurfaceWithItsText) {
  QTest::keyClick(&window(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  Settle();
  ASSERT_EQ(form().Animation.Count(), 2u);
  TImage* strip = form().Editing->Strip().Image();
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(Widget(*strip).isVisible());
  EXPECT_EQ(Widget(*strip).geometry(), QRect(0, 340, 340, 84));
  EXPECT_EQ(surface().geometry(), QRect(0, 0, 340, 340));
  EXPECT_EQ(window().size(), QSize(340, 424));
  const QImage& bitmap = Bitmap(*strip);
  int dark = 0, darkBelow = 0;
  for (int y = 0; y < 84; ++y) {
    for (int x = 0; x < 340; ++x) {
      if (bitmap.pixelColor(x, y).lightness() > 100) continue;
      if (y >= 2 && y < 20) ++dark;
      if (y >= 20 && y < 22) ++darkBelow;
    }
  }
  EXPECT_GT(dark, 20) << "the count and the rate written";
  EXPECT_EQ(darkBelow, 0) << "within their line";
  QTest::keyClick(&window(), Qt::Key_Delete, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(window().size(), QSize(340, 340));
}

// A window near the foot of its screen moves up as the strip makes it grow, so that the strip is
// in sight; it stays where it was moved when the strip goes.
TEST_F(WindowTest, TheStripComingNearTheFootOfTheScreenMovesTheWindowUp) {
  const QRect room = window().screen()->availableGeometry();
  window().move(room.left() + 20, room.bottom() - 340 - 10);
  Settle();
  const QRect before = window().frameGeometry();
  ASSERT_LE(before.bottom(), room.bottom());
  QTest::keyClick(&window(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  Settle();
  const QRect grown = window().frameGeometry();
  EXPECT_EQ(grown.height(), before.height() + 84);
  EXPECT_LE(grown.bottom(), room.bottom()) << "the strip in sight";
  EXPECT_EQ(grown.left(), before.left());
  QTest::keyClick(&window(), Qt::Key_Delete, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(window().frameGeometry().top(), grown.top());
  // Far from the foot the window does not move.
  window().move(room.left() + 20, room.top() + 10);
  Settle();
  const QPoint at = window().pos();
  QTest::keyClick(&window(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  Settle();
  EXPECT_EQ(window().pos(), at);
}

// A figure dragged off the surface stays within its frame's picture: the next picture is as it
// was, pixel for pixel.
TEST_F(WindowTest, AFigureOffTheSurfaceIsCutAtTheEdgeOfItsPicture) {
  QTest::keyClick(&window(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(&window(), Qt::Key_Home);
  Settle();
  TImage* strip = form().Editing->Strip().Image();
  ASSERT_NE(strip, nullptr);
  const QRect next(kPictureGap + kPictureSide + kPictureGap, kPictureTop, kPictureSide,
                   kPictureSide);
  const QImage before = Bitmap(*strip).copy(next);

  Press(170, 170);
  Drag(320, 170);
  Drag(470, 170);
  Release(470, 170);
  Settle();
  ASSERT_EQ(form().Figures[0].Points[0], (TRealPoint{470, 170})) << "the manikin off the surface";
  EXPECT_TRUE(Bitmap(*strip).copy(next) == before) << "the next frame's picture untouched";
  const QImage drawn = Bitmap(*strip).copy(
      QRect(kPictureGap, kPictureTop, kPictureSide, kPictureSide));
  int dark = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) dark += drawn.pixelColor(x, y).lightness() < 200;
  }
  EXPECT_GT(dark, 0) << "the frame still drawn in its own picture";
}

TEST_F(WindowTest, PressOnNoHandleThenMovesChangeAndDrawNothing) {
  const auto before0 = Points(0), before1 = Points(1);
  Mark();
  Settle();
  const int paints = painted_.paints;

  Press(300, 100);
  for (QPoint p : {QPoint(250, 120), QPoint(63, 310), QPoint(-40, 500), QPoint(170, 170)}) {
    Drag(p.x(), p.y());
  }
  EXPECT_EQ(form().Grip, GripNone);
  Release(170, 170);
  Settle();

  EXPECT_EQ(Points(0), before0);
  EXPECT_EQ(Points(1), before1);
  EXPECT_EQ(form().Caption(), "Form1");
  EXPECT_TRUE(Marked());
  EXPECT_EQ(painted_.paints, paints);
}

TEST_F(WindowTest, PressAndReleaseOnAHandleWithoutMovingChangesNothing) {
  const auto before = Points(1);
  Mark();
  Press(63, 310);
  EXPECT_EQ(form().Grip, 0);
  EXPECT_EQ(form().GripFigure, 1);
  Release(63, 310);
  EXPECT_EQ(form().Grip, GripNone);
  EXPECT_EQ(Points(1), before);
  EXPECT_EQ(form().Caption(), "Form1");
  EXPECT_TRUE(Marked());
}

// The chain's first joint, on (63, 310), dragged to (40, 280) about its root (10, 310). Each row
// runs on a window of its own.
struct JointDragCase {
  const char* name;
  bool capsHeld;
  bool capsLit;
  const char* caption;
  TRealPoint end;
};
void PrintTo(const JointDragCase& c, std::ostream* os) { *os << c.name; }

class JointDragTest : public WindowTest, public ::testing::WithParamInterface<JointDragCase> {};

TEST_P(JointDragTest, TurnsOrWithCapsLockHeldBendsAndWritesTheReadout) {
  const JointDragCase& c = GetParam();
  SetKeyToggled(VK_CAPITAL, c.capsLit);
  if (c.capsHeld) QTest::keyPress(&window(), Qt::Key_CapsLock);
  Mark();
  const int paints = painted_.paints;

  Press(63, 310);
  Drag(40, 280);
  EXPECT_EQ(form().Caption(), c.caption);
  EXPECT_EQ(window().windowTitle().toStdString(), c.caption);
  EXPECT_NEAR(Points(1)[1].X, c.end.X, 1e-3);
  EXPECT_NEAR(Points(1)[1].Y, c.end.Y, 1e-3);
  EXPECT_FALSE(Marked()) << "a move while a joint is held redraws";
  EXPECT_TRUE(PaintedSince(paints)) << "and the image repaints from the bitmap";
  Release(40, 280);

  if (c.capsHeld) QTest::keyRelease(&window(), Qt::Key_CapsLock);
}

INSTANTIATE_TEST_SUITE_P(
    Chain, JointDragTest,
    ::testing::Values(
        JointDragCase{"Turn", false, false, "-45 , 0", {47.477, 272.523}},
        JointDragCase{"BendWithCapsLockHeld", true, false, "0 , -90", {43.741, 276.259}},
        JointDragCase{"CapsLockLitButNotHeldTurns", false, true, "-45 , 0", {47.477, 272.523}}),
    [](const ::testing::TestParamInfo<JointDragCase>& info) { return info.param.name; });

// A root dragged in steps, ending where the pointer started plus (dx, dy); the pointer may leave
// the surface while the button is held. Each row runs on a window of its own.
struct RootDragCase {
  const char* name;
  int figure;
  QPoint root;
  std::vector<QPoint> path;
};
void PrintTo(const RootDragCase& c, std::ostream* os) { *os << c.name; }

class RootDragTest : public WindowTest, public ::testing::WithParamInterface<RootDragCase> {};

TEST_P(RootDragTest, MovesEveryVertexByExactlyThePointerMovement) {
  const RootDragCase& c = GetParam();
  const auto before = Points(c.figure);
  Mark();
  Press(c.root.x(), c.root.y());
  EXPECT_EQ(form().Grip, GripRoot);
  EXPECT_EQ(form().GripFigure, c.figure);
  // Each move shifts by the integer step from the last position, added in double precision.
  std::vector<TRealPoint> expected = before;
  QPoint last = c.root;
  for (QPoint p : c.path) {
    Drag(p.x(), p.y());
    for (TRealPoint& q : expected) q = TRealPoint{q.X + (p - last).x(), q.Y + (p - last).y()};
    last = p;
  }
  EXPECT_EQ(form().LastX, last.x());
  EXPECT_EQ(form().LastY, last.y());
  Release(last.x(), last.y());
  EXPECT_EQ(Points(c.figure), expected);
  const QPoint d = last - c.root;
  EXPECT_EQ(Points(c.figure)[0], (TRealPoint{before[0].X + d.x(), before[0].Y + d.y()}));
  EXPECT_EQ(form().Caption(), "Form1");
  EXPECT_FALSE(Marked());
}

INSTANTIATE_TEST_SUITE_P(
    Roots, RootDragTest,
    ::testing::Values(
        RootDragCase{"ChainInside", 1, {10, 310}, {{20, 300}, {35, 290}}},
        RootDragCase{"ChainOffTheLeftAndBottom", 1, {10, 310}, {{-20, 330}, {-45, 420}}},
        RootDragCase{
            "ManikinBeyondTheRightEdge", 0, {170, 170}, {{300, 100}, {520, -30}, {400, 60}}}),
    [](const ::testing::TestParamInfo<RootDragCase>& info) { return info.param.name; });

class ButtonTest : public WindowTest, public ::testing::WithParamInterface<Qt::MouseButton> {};

TEST_P(ButtonTest, EveryButtonTakesDragsAndLetsGoAlike) {
  const Qt::MouseButton b = GetParam();
  Press(63, 310, b);
  EXPECT_EQ(form().Grip, 0);
  EXPECT_EQ(form().GripFigure, 1);
  Drag(40, 280);
  EXPECT_EQ(form().Caption(), "-45 , 0");
  Release(40, 280, b);
  EXPECT_EQ(form().Grip, GripNone);

  // Let go: later moves, even with another button held over nothing, change nothing.
  const auto pose = Points(1);
  Mark();
  Press(300, 30, b);
  Drag(100, 100);
  Release(100, 100, b);
  EXPECT_EQ(Points(1), pose);
  EXPECT_EQ(form().Caption(), "-45 , 0");
  EXPECT_TRUE(Marked());

  Press(170, 170, b);
  Drag(180, 160);
  Release(180, 160, b);
  EXPECT_EQ(form().Figures[0].Points[0], (TRealPoint{180, 160}));
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonTest,
                         ::testing::Values(Qt::LeftButton, Qt::RightButton, Qt::MiddleButton),
                         [](const ::testing::TestParamInfo<Qt::MouseButton>& info) {
                           switch (info.param) {
                             case Qt::LeftButton:
                               return std::string("Left");
                             case Qt::RightButton:
                               return std::string("Right");
                             default:
                               return std::string("Middle");
                           }
                         });

TEST_F(WindowTest, PressWhileHeldReplacesTheGrip) {
  Press(63, 310, Qt::LeftButton);
  ASSERT_EQ(form().Grip, 0);
  form().Figures[0].Bends[3] = 0.25;  // the manikin's left upper arm, ending on (132.38, 118.02)
  Press(132, 118, Qt::RightButton);
  EXPECT_EQ(form().Grip, 3);
  EXPECT_EQ(form().GripFigure, 0);
  EXPECT_TRUE(form().GripWasBent);
  Press(170, 170, Qt::MiddleButton);
  EXPECT_EQ(form().Grip, GripRoot);
  EXPECT_EQ(form().GripFigure, 0);
  EXPECT_EQ(form().LastX, 170);
  EXPECT_EQ(form().LastY, 170);
  EXPECT_TRUE(form().GripWasBent) << "kept: set only when a joint is taken";
  Press(300, 30, Qt::LeftButton);
  EXPECT_EQ(form().Grip, GripNone);
  EXPECT_EQ(form().LastX, 170);
}

TEST_F(WindowTest, PressOnHandlesOfBothFiguresTakesFigureZero) {
  Press(10, 310);
  Drag(170, 170);  // the chain's root onto the manikin's
  Release(170, 170);
  ASSERT_EQ(form().Figures[1].Points[0], (TRealPoint{170, 170}));
  Press(170, 170);
  EXPECT_EQ(form().Grip, GripRoot);
  EXPECT_EQ(form().GripFigure, 0);
}

// Qt 6 on X11 delivers the second press of a double click as the double-click event alone; a
// platform may deliver a press before it. Either way it is one press.
TEST_F(WindowTest, SecondPressOfADoubleClickIsAnOrdinaryPress) {
  for (const bool pressFirst : {false, true}) {
    SCOPED_TRACE(pressFirst ? "a press, then the double-click event"
                            : "the double-click event alone");
    int presses = 0;
    image().OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++presses; };
    Press(63, 310);
    Release(63, 310);
    if (pressFirst) Press(63, 310);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(63, 310),
                    surface().mapToGlobal(QPointF(63, 310)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(&surface(), &dbl);
    Release(63, 310);
    EXPECT_EQ(presses, 2);
  }
}

TEST_F(WindowTest, PointerShowsWhatAPressWouldTakeAndHoversChangeNothing) {
  struct Case {
    const char* name;
    QPoint at;
    Qt::CursorShape shape;
  };
  const Case cases[] = {
      {"chain joint", {63, 310}, Qt::OpenHandCursor},
      {"chain root, box edge inside", {14, 306}, Qt::OpenHandCursor},
      {"manikin joint", {132, 118}, Qt::OpenHandCursor},
      {"head's lower end has no handle", {170, 62}, Qt::ArrowCursor},
      {"empty surface", {300, 30}, Qt::ArrowCursor},
      {"just outside the root box", {175, 170}, Qt::ArrowCursor},
  };
  Mark();
  Settle();
  const int paints = painted_.paints;
  const auto pose0 = Points(0), pose1 = Points(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hover(c.at.x(), c.at.y());
    EXPECT_EQ(surface().cursor().shape(), c.shape);
  }
  Settle();
  EXPECT_TRUE(Marked());
  EXPECT_EQ(painted_.paints, paints);
  EXPECT_EQ(Points(0), pose0);
  EXPECT_EQ(Points(1), pose1);
  EXPECT_EQ(form().Caption(), "Form1");
  EXPECT_EQ(form().Grip, GripNone);

  Press(63, 310);
  EXPECT_EQ(surface().cursor().shape(), Qt::ClosedHandCursor);
  Drag(300, 30);
  EXPECT_EQ(surface().cursor().shape(), Qt::ClosedHandCursor);
  Release(300, 30);
  EXPECT_EQ(surface().cursor().shape(), Qt::ArrowCursor);
}

// A wheel event at a surface position, as Qt delivers one to the widget; beyond the widget's
// edges as it does while a touchpad's scroll that began over it goes on.
void WheelAt(QWidget& widget, QPointF at, int delta) {
  QWheelEvent e(at, widget.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&widget, &e);
}

// Through Qt the wheel, the keys and the figure under the pointer agree on where the surface
// ends: a chain along its last row is within reach of the pointer just below it, yet there
// neither the wheel nor Delete acts on it; on the last row, fractions of a pixel included, both do.
TEST_F(WindowTest, TheWheelLikeTheKeysActsOnlyOnTheSurface) {
  form().Figures.push_back(NewFigure(ChainType, 1, Point(1, 339)));
  const struct {
    const char* name;
    QPointF at;
    bool on;
  } cases[] = {
      {"2 pixels below", {100, 341}, false},
      {"just below the last row", {100, 340}, false},
      {"left of the surface", {-0.5, 339}, false},
      {"the last row, a fraction in", {100, 339.75}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TPoint pixel = Point(static_cast<std::int32_t>(std::floor(c.at.x())),
                               static_cast<std::int32_t>(std::floor(c.at.y())));
    ASSERT_EQ(FigureUnder(form().Figures, pixel), 2) << "the chain is not within reach";
    const float scale = form().Figures[2].Scale;
    WheelAt(surface(), c.at, 120);
    EXPECT_EQ(form().Figures[2].Scale == scale, !c.on) << "the wheel";
    const QPointF global = surface().mapToGlobal(c.at);
    QMouseEvent hover(QEvent::MouseMove, c.at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&surface(), &hover);
    QTest::keyClick(&window(), Qt::Key_Delete);
    EXPECT_EQ(form().Figures.size(), c.on ? 2u : 3u) << "Delete";
  }
}

TEST_F(WindowTest, KeysCountAsHeldFromPressToReleaseAndUntilTheWindowIsLeft) {
  QTest::keyPress(&window(), Qt::Key_CapsLock);
  EXPECT_TRUE(KeyHeld(VK_CAPITAL));
  QTest::keyRelease(&window(), Qt::Key_CapsLock);
  EXPECT_FALSE(KeyHeld(VK_CAPITAL));

  QTest::keyPress(&window(), Qt::Key_Shift);
  EXPECT_TRUE(KeyHeld(VK_SHIFT));
  QTest::keyRelease(&window(), Qt::Key_Shift);
  EXPECT_FALSE(KeyHeld(VK_SHIFT));

  // A Shift pressed while another window had the keyboard shows in the mouse events.
  Press(300, 30, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_TRUE(KeyHeld(VK_SHIFT));
  Release(300, 30);
  EXPECT_FALSE(KeyHeld(VK_SHIFT));

  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  QTest::keyPress(&window(), Qt::Key_CapsLock);
  QTest::keyPress(&window(), Qt::Key_Shift);
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_FALSE(KeyHeld(VK_CAPITAL));
  EXPECT_FALSE(KeyHeld(VK_SHIFT));
}

// Qt's key events with their modifiers reach the history: Ctrl+Z, Ctrl+Shift+Z (Shift pressed
// and released around it, as QtTest does) and Ctrl+Y, with Caps Lock held through all of them;
// none leaves a key counted as held that was let go.
TEST_F(WindowTest, UndoAndRedoKeysWorkThroughQtAndLeaveShiftReleased) {
  const std::vector<TRealPoint> start = form().Figures[1].Points;
  Press(63, 310);
  Drag(40, 280);
  Release(40, 280);
  const std::vector<TRealPoint> turned = form().Figures[1].Points;
  ASSERT_NE(turned, start);

  QTest::keyPress(&window(), Qt::Key_CapsLock);
  QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(form().Figures[1].Points, start);
  QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(form().Figures[1].Points, turned);
  EXPECT_FALSE(KeyHeld(VK_SHIFT));
  QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(&window(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(form().Figures[1].Points, turned);
  EXPECT_TRUE(KeyHeld(VK_CAPITAL));
  QTest::keyRelease(&window(), Qt::Key_CapsLock);
  EXPECT_FALSE(KeyHeld(VK_CAPITAL));
  EXPECT_EQ(form().Caption(), "-45 , 0");
}

// Ctrl+Q closes the window through the close event that the window manager's close button sends,
// so whatever answers one answers the other; Ctrl+W likewise.
TEST_F(WindowTest, CtrlQAndCtrlWCloseTheWindowByItsCloseEvent) {
  struct CloseCounter : QObject {
    int closes = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Close) ++closes;
      return false;
    }
  };
  for (const Qt::Key key : {Qt::Key_Q, Qt::Key_W}) {
    SCOPED_TRACE(key == Qt::Key_Q ? "Ctrl+Q" : "Ctrl+W");
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    CloseCounter counter;
    window().installEventFilter(&counter);
    QTest::keyClick(&window(), key, Qt::ControlModifier);
    window().removeEventFilter(&counter);
    EXPECT_EQ(counter.closes, 1);
    EXPECT_FALSE(window().isVisible());
  }
}

// A key event names the layout's Latin letter, or where the layout has none there, the letter of
// the key's place on a US layout (Qt's native scan code is the XKB keycode, evdev's plus 8); the
// key in B's place is held whatever it types.
TEST_F(WindowTest, LetterKeysFollowTheLayoutOrWithoutLatinLettersTheKeysPlace) {
  struct Case {
    const char* name;
    int qtKey;
    quint32 keycode;
    int key;  // what the window's key handlers get; -1 for no event
  };
  const Case cases[] = {
      {"German Z in Y's place", Qt::Key_Z, 29, 'Z'},
      {"Cyrillic YA in Z's place", 0x42F, 52, 'Z'},
      {"Greek PSI in C's place", 0x3A8, 54, 'C'},
      {"Cyrillic I in B's place", 0x418, 56, 'B'},
      {"Dvorak's X in B's place", Qt::Key_X, 56, 'X'},
      {"Cyrillic YA without a keycode", 0x42F, 0, -1},
      {"a Latin letter beyond ASCII in a letter's place", Qt::Key_Odiaeresis, 47, -1},
      {"a key Qt has no code for, in B's place", Qt::Key_unknown, 56, 0},
      {"a digit", Qt::Key_1, 10, '1'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> keys;
    form().OnKeyDown = [&](TObject*, int key, TShiftState) { keys.push_back(key); };
    QKeyEvent press(QEvent::KeyPress, c.qtKey, Qt::ControlModifier, c.keycode, 0, 0);
    QApplication::sendEvent(&window(), &press);
    EXPECT_EQ(keys, c.key < 0 ? std::vector<int>{} : std::vector<int>{c.key});
    EXPECT_EQ(KeyHeld(VK_B_PLACE), c.keycode == 56);
    QKeyEvent release(QEvent::KeyRelease, c.qtKey, Qt::ControlModifier, c.keycode, 0, 0);
    QApplication::sendEvent(&window(), &release);
    EXPECT_FALSE(KeyHeld(VK_B_PLACE));
  }
}

// A handler that throws, then an ordinary press: the error is reported with its message and the
// next event is handled as usual.
TEST_F(WindowTest, ErrorInAHandlerIsReportedAndTheLoopCarriesOn) {
  std::vector<std::string> reported;
  Application->OnException = [&](TObject*, const std::string& message) {
    reported.push_back(message);
  };
  const TMouseEvent down = image().OnMouseDown;
  image().OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    form().Grip = 5;
    throw std::runtime_error("no such segment");
  };
  Press(63, 310);
  EXPECT_EQ(form().Grip, 5) << "what the handler wrote before the error stays";
  Release(63, 310);
  EXPECT_EQ(reported, std::vector<std::string>{"no such segment"});
  image().OnMouseDown = down;

  Press(63, 310);
  EXPECT_EQ(form().Grip, 0);
  Drag(40, 280);
  EXPECT_EQ(form().Caption(), "-45 , 0");
}

TEST_F(WindowTest, ErrorWithoutAHookIsShownInAStandardMessageBox) {
  QString shown;
  bool critical = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      critical = box->icon() == QMessageBox::Critical;
      box->accept();
    }
  });
  closer.start(10);
  image().OnMouseMove = [](TObject*, TShiftState, int, int) {
    throw std::logic_error("drag failed");
  };
  Press(63, 310);
  Drag(40, 280);  // returns once the box is closed
  closer.stop();
  EXPECT_EQ(shown, "drag failed");
  EXPECT_TRUE(critical);
  Release(40, 280);
  EXPECT_EQ(form().Grip, GripNone);
}

}  // namespace
