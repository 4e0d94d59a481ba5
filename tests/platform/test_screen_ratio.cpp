// The drawing surface's bitmap follows its window's screen: under the offscreen platform with two
// screens, of device pixel ratio 1 and 2 side by side (two_screens.json), moving the program's
// window from one to the other rebuilds the bitmap at the new ratio.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <memory>

#include "Forms.h"
#include "Pixels.h"
#include "QtForms.h"
#include "Unit1.h"

namespace {

TEST(ScreenRatio, TheBitmapFollowsTheScreensRatio) {
  int argc = 1;
  char name[] = "platform_screen_tests";
  char* argv[] = {name, nullptr};
  // A state folder of its own, empty: no recovery copy of another run is offered here.
  char state[] = "/tmp/stickpose-state-XXXXXX";
  ASSERT_NE(mkdtemp(state), nullptr);
  setenv("XDG_STATE_HOME", state, 1);
  TQtWidgetSet widgets(argc, argv);
  TApplication application(widgets);
  Application->Initialize();
  // Qt lists the screens in an order of its own; they are told apart by place.
  const QScreen* plain = QGuiApplication::screenAt(QPoint(100, 100));
  const QScreen* dense = QGuiApplication::screenAt(QPoint(900, 100));
  ASSERT_TRUE(plain != nullptr && dense != nullptr) << "run with the two-screen configuration";
  ASSERT_EQ(plain->devicePixelRatio(), 1);
  ASSERT_EQ(dense->devicePixelRatio(), 2);

  Application->CreateForm(Form1);
  QWidget& window = Widget(*Form1);
  window.show();
  window.move(0, 0);
  QCoreApplication::processEvents();
  ASSERT_EQ(Bitmap(*Form1->Image1).devicePixelRatio(), 1);
  const QImage drawnAtOne = Bitmap(*Form1->Image1).copy();

  struct Step {
    const char* name;
    int x;
    qreal ratio;
  };
  for (const Step& step : {Step{"onto the dense screen", 850, 2}, Step{"and back", 0, 1}}) {
    SCOPED_TRACE(step.name);
    window.move(step.x, 0);
    QCoreApplication::processEvents();
    const QImage& bitmap = Bitmap(*Form1->Image1);
    EXPECT_EQ(bitmap.devicePixelRatio(), step.ratio);
    EXPECT_EQ(bitmap.size(), QSize(340, 340) * step.ratio);
    // The picture is drawn again at the new ratio: the chain's root, orange, and the corner,
    // white.
    EXPECT_EQ(ColorAt(bitmap, static_cast<int>(10.5 * step.ratio),
                      static_cast<int>(310.5 * step.ratio)),
              RootColor);
    EXPECT_EQ(ColorAt(bitmap, 0, 0), clWhite);
  }
  // Back on the first screen the picture is the one drawn there at the start, pixel for pixel, not
  // the dense one scaled down.
  EXPECT_TRUE(Bitmap(*Form1->Image1) == drawnAtOne);
  rmdir(state);
}

}  // namespace
