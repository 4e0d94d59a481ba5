// The image control's bitmap follows its window's screen: under the offscreen platform with two
// screens, of device pixel ratio 1 and 2 side by side (two_screens.json), moving the window from
// one to the other rebuilds the bitmap at the new ratio.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include "QtForms.h"

namespace {

bool Inked(const QImage& image, int x, int y) { return qRed(image.pixel(x, y)) < 128; }

TEST(ScreenRatio, TheBitmapFollowsTheScreensRatio) {
  int argc = 1;
  char name[] = "platform_screen_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  // Qt lists the screens in an order of its own; they are told apart by place.
  const QScreen* plain = QGuiApplication::screenAt(QPoint(100, 100));
  const QScreen* dense = QGuiApplication::screenAt(QPoint(900, 100));
  ASSERT_TRUE(plain != nullptr && dense != nullptr) << "run with the two-screen configuration";
  ASSERT_EQ(plain->devicePixelRatio(), 1);
  ASSERT_EQ(dense->devicePixelRatio(), 2);

  QWidget window;
  window.resize(60, 60);
  window.move(100, 100);
  TImage* image = new TImage(&window);
  image->SetBounds(0, 0, 50, 50);
  TCanvas& canvas = image->Canvas();
  canvas.Pen.Width = 10;
  canvas.MoveTo(20, 20);
  canvas.LineTo(20, 20);
  window.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(image->Bitmap().devicePixelRatio(), 1);
  EXPECT_EQ(image->Bitmap().size(), QSize(50, 50));

  struct Step {
    const char* name;
    int x;
    qreal ratio;
  };
  for (const Step& step : {Step{"onto the dense screen", 900, 2}, Step{"and back", 100, 1}}) {
    SCOPED_TRACE(step.name);
    window.move(step.x, 100);
    QCoreApplication::processEvents();
    const QImage& bitmap = image->Bitmap();
    EXPECT_EQ(bitmap.devicePixelRatio(), step.ratio);
    EXPECT_EQ(bitmap.size(), QSize(50, 50) * step.ratio);
    // What was drawn stays in view until it is drawn again.
    EXPECT_TRUE(Inked(bitmap, static_cast<int>(20.5 * step.ratio),
                      static_cast<int>(20.5 * step.ratio)));
  }
}

}  // namespace
