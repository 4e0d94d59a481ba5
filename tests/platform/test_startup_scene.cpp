// The scene the window shows at start-up, rendered on the raster canvas and written as a PNG into
// the build tree for a person to look at; a few pixels pin what must be where.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "HeadlessProgram.h"
#include "Pixels.h"
#include "QtCanvas.h"

namespace {

constexpr int kSide = 340;

// The window as it starts, drawing on the raster canvas.
TEST(StartupScene, RendersBothFiguresWithTheirHandles) {
  for (const bool antialiased : {true, false}) {
    SCOPED_TRACE(antialiased ? "antialiased" : "aliased");
    TBitmapCanvas* canvas = nullptr;
    THeadlessProgram program([&](int width, int height) {
      auto made = std::make_unique<TBitmapCanvas>(width, height);
      made->SetAntialiasing(antialiased);
      canvas = made.get();
      return made;
    });
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(canvas->Finish().size(), QSize(kSide, kSide));
    const QImage& image = canvas->Finish();
    if (antialiased) {
      EXPECT_TRUE(image.save(QStringLiteral(STICKPOSE_STARTUP_SCENE_PNG)));
    }

    EXPECT_EQ(ColorAt(image, 170, 170), RootColor) << "the manikin's root";
    EXPECT_EQ(ColorAt(image, 10, 310), RootColor) << "the chain's root";
    EXPECT_EQ(ColorAt(image, 63, 310), clRed) << "the chain's first joint";
    EXPECT_EQ(ColorAt(image, 170, 48), clBlack) << "the head's middle";
    EXPECT_EQ(ColorAt(image, 170, 135), clBlack) << "the torso, between root and shoulders";
    EXPECT_EQ(ColorAt(image, 36, 310), clBlack) << "the chain's first link";
    EXPECT_EQ(ColorAt(image, 339, 0), clWhite) << "the top right corner";
    EXPECT_EQ(ColorAt(image, 339, 339), clWhite) << "the bottom right corner";
    EXPECT_EQ(ColorAt(image, 0, 0), clWhite) << "the top left corner";
  }
  FigureTypes.clear();
}

}  // namespace
