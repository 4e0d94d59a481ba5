// Copy and paste through the Qt backend and QClipboard, under Qt's offscreen platform, with the
// keys delivered as Qt key events: the PNG on the clipboard is the bitmap the window shows, pixel
// for pixel and at its device pixel ratio; the SVG, rasterised by Qt's SVG renderer, agrees with it
// within antialiasing; a refused paste shows a warning box.
//
// The measure: a pixel belongs to the edge band when some pixel within one pixel of it (its 3 x 3
// neighbourhood) differs in the PNG from another; outside that band no colour channel may be off
// by more than kFlatTolerance, and inside it by no more than kEdgeTolerance, half the range: an
// antialiased edge that far off lies half a pixel away. The same holds for librsvg's renderer
// (rsvg-convert), when it is installed.
//
// With STICKPOSE_CLIPBOARD_SCENE_DIR set, the bent scene's PNG and SVG are written there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FigureUnit.h"
#include "Keyboard.h"
#include "PoseText.h"
#include "QtApplication.h"
#include "QtForms.h"
#include "Unit1.h"

namespace {

constexpr int kFlatTolerance = 2;
constexpr int kEdgeTolerance = 128;

struct Agreement {
  int flatWorst = 0, edgeWorst = 0;
  long edgePixels = 0, offPixels = 0;  // in the band; of those, off by more than kFlatTolerance
};

int Off(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

Agreement Compare(const QImage& png, const QImage& svg) {
  Agreement a;
  const int w = png.width(), h = png.height();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bool edge = false;
      const QRgb here = png.pixel(x, y);
      for (int dy = -1; dy <= 1 && !edge; ++dy) {
        for (int dx = -1; dx <= 1 && !edge; ++dx) {
          const int nx = std::clamp(x + dx, 0, w - 1), ny = std::clamp(y + dy, 0, h - 1);
          edge = png.pixel(nx, ny) != here;
        }
      }
      const int off = Off(here, svg.pixel(x, y));
      if (edge) {
        ++a.edgePixels;
        if (off > kFlatTolerance) ++a.offPixels;
        a.edgeWorst = std::max(a.edgeWorst, off);
      } else {
        a.flatWorst = std::max(a.flatWorst, off);
      }
    }
  }
  return a;
}

void ExpectAgreement(const char* renderer, bool bent, qreal ratio, const QImage& png,
                     const QImage& svg) {
  SCOPED_TRACE(renderer);
  ASSERT_EQ(svg.size(), png.size());
  const Agreement a = Compare(png, svg.convertToFormat(QImage::Format_RGB32));
  std::printf(
      "%s, %s scene at ratio %g: worst channel off by %d outside the edge band, %d inside "
      "it; %ld of %ld band pixels off by more than %d\n",
      renderer, bent ? "bent" : "start-up", ratio, a.flatWorst, a.edgeWorst, a.offPixels,
      a.edgePixels, kFlatTolerance);
  EXPECT_LE(a.flatWorst, kFlatTolerance);
  EXPECT_LE(a.edgeWorst, kEdgeTolerance);
}

// The SVG rasterised by rsvg-convert at that ratio, on a white background; null when rsvg-convert
// is not installed.
QImage Rsvg(const QByteArray& svg, qreal ratio) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) return {};
  const std::string base = std::string(STICKPOSE_TEST_TMP_DIR) + "/clipboard_rsvg";
  std::ofstream(base + ".svg", std::ios::binary) << svg.toStdString();
  const std::string command = "rsvg-convert -b white -z " + std::to_string(ratio) + " -o '" + base +
                              ".png' '" + base + ".svg'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return QImage(QString::fromStdString(base + ".png"));
}

class ClipboardThroughQt : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleaseAllKeys();
    SetKeyToggled(VK_CAPITAL, false);
    Application->CreateForm(Form1);
    Widget(*Form1).show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Widget(*Form1)));
  }
  void TearDown() override {
    ReleaseAllKeys();
    delete Form1;
    FigureTypes.clear();
  }

  static TImage& image() { return *Form1->Image1; }
  static void Key(Qt::Key key, Qt::KeyboardModifiers m) {
    QTest::keyClick(&Widget(*Form1), key, m);
  }
  // Drags the joint at the end of segment i of figure f by (dx, dy) through the image's events.
  static void Drag(int f, int i, int dx, int dy) {
    const TFigure& fig = Form1->Figures[f];
    const TRealPoint p = fig.Points[FigureTypes[fig.TypeIndex].Segments[i].EndVertex];
    const int x = static_cast<int>(std::lrint(p.X)), y = static_cast<int>(std::lrint(p.Y));
    image().MouseDown(mbLeft, ssLeft, x, y);
    image().MouseMove(ssLeft, x + dx, y + dy, true);
    image().MouseUp(mbLeft, 0, x + dx, y + dy);
  }
  // With Caps Lock held, bends segment i of figure f towards a point `behind` pixels behind its
  // start and `aside` pixels to its side (positive: clockwise on the screen): behind it, the arc
  // curls through more than half a turn.
  static void Curl(int f, int i, double behind, double aside) {
    const TFigure& fig = Form1->Figures[f];
    const TSegmentStruct& seg = FigureTypes[fig.TypeIndex].Segments[i];
    const TRealPoint s = fig.Points[seg.StartVertex], e = fig.Points[seg.EndVertex];
    const double a = fig.Angles[i];
    const int x = static_cast<int>(std::lrint(e.X)), y = static_cast<int>(std::lrint(e.Y));
    const int tx = static_cast<int>(std::lrint(s.X - behind * std::cos(a) - aside * std::sin(a)));
    const int ty = static_cast<int>(std::lrint(s.Y - behind * std::sin(a) + aside * std::cos(a)));
    SetKeyDown(VK_CAPITAL, true);
    image().MouseDown(mbLeft, ssLeft, x, y);
    image().MouseMove(ssLeft, tx, ty, true);
    image().MouseUp(mbLeft, 0, tx, ty);
    SetKeyDown(VK_CAPITAL, false);
  }
  // Arcs of either sense, slight and of more than half a turn, on both figures, two carried
  // along by a turn.
  static void Bend() {
    Curl(0, 6, -30, 25);
    Curl(0, 3, -20, -12);
    Curl(1, 2, -30, -25);
    Curl(1, 4, -40, 4);
    Curl(1, 5, 12, -14);
    Drag(1, 0, 5, -20);
  }

  static const QMimeData& Mime() { return *QGuiApplication::clipboard()->mimeData(); }
};

TEST_F(ClipboardThroughQt, ThePngIsTheBitmapAndTheSvgAgreesWithIt) {
  for (const bool bent : {false, true}) {
    SCOPED_TRACE(bent ? "bent scene" : "start-up scene");
    if (bent) Bend();
    Key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData& mime = Mime();
    ASSERT_TRUE(mime.hasFormat("image/png"));
    ASSERT_TRUE(mime.hasFormat("image/svg+xml"));
    ASSERT_TRUE(mime.hasFormat(QString::fromLatin1(kPoseMimeType.data(), kPoseMimeType.size())));
    EXPECT_EQ(mime.text().toStdString(), PoseText(Form1->Figures));

    const QImage& bitmap = Bitmap(image());
    const qreal ratio = bitmap.devicePixelRatio();
    const QImage png = QImage::fromData(mime.data("image/png"), "PNG");
    ASSERT_FALSE(png.isNull());
    ASSERT_EQ(png.size(), QSize(340, 340) * ratio);
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32),
              bitmap.convertToFormat(QImage::Format_RGB32));
    // Placed at the size the window shows: 96 dots per inch times the ratio.
    EXPECT_NEAR(png.dotsPerMeterX(), 96 * ratio / 0.0254, 1);

    const QByteArray svgText = mime.data("image/svg+xml");
    QSvgRenderer renderer(svgText);
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.defaultSize(), QSize(340, 340));
    QImage svg(png.size(), QImage::Format_RGB32);
    svg.fill(Qt::black);  // the SVG must paint its own white background
    QPainter painter(&svg);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(png.size())));
    painter.end();
    ExpectAgreement("Qt SVG", bent, ratio, png, svg);
    if (const QImage rsvg = Rsvg(svgText, ratio); !rsvg.isNull()) {
      ExpectAgreement("librsvg", bent, ratio, png, rsvg);
    }

    if (const char* dir = std::getenv("STICKPOSE_CLIPBOARD_SCENE_DIR"); dir != nullptr && bent) {
      const std::string base = std::string(dir) + "/bent-scene";
      EXPECT_TRUE(png.save(QString::fromStdString(base + ".png")));
      std::ofstream(base + ".svg", std::ios::binary) << svgText.toStdString();
      std::ofstream(base + ".json", std::ios::binary) << mime.text().toStdString();
    }
  }
}

// With the onion skin on, the copied picture is the frame alone, as with it off; the window shows
// the ghosts again after.
TEST_F(ClipboardThroughQt, ThePictureLeavesTheOnionSkinOut) {
  Key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  Drag(1, 0, 0, -40);
  Key(Qt::Key_Left, Qt::NoModifier);
  Key(Qt::Key_C, Qt::ControlModifier);
  const QImage plain = QImage::fromData(Mime().data("image/png"), "PNG");
  Key(Qt::Key_O, Qt::NoModifier);
  ASSERT_TRUE(Form1->OnionSkin);
  const QImage shown = Bitmap(image()).convertToFormat(QImage::Format_RGB32);
  ASSERT_NE(shown, plain.convertToFormat(QImage::Format_RGB32)) << "no ghost to leave out";
  Key(Qt::Key_C, Qt::ControlModifier);
  const QImage copied = QImage::fromData(Mime().data("image/png"), "PNG");
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), plain.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(Bitmap(image()).convertToFormat(QImage::Format_RGB32), shown) << "the ghosts come back";
}

// Through Qt's own key events: Ctrl+Insert copies, Shift+Insert pastes what was copied.
TEST_F(ClipboardThroughQt, PasteGivesBackTheCopiedPoseThroughQClipboard) {
  Bend();
  const TScene bent = Form1->Figures;
  Key(Qt::Key_Insert, Qt::ControlModifier);
  Drag(0, 0, 30, 10);
  ASSERT_NE(Form1->Figures[0].Points, bent[0].Points);
  Key(Qt::Key_Insert, Qt::ShiftModifier);
  for (std::size_t f = 0; f < 2; ++f) {
    EXPECT_EQ(std::memcmp(Form1->Figures[f].Points.data(), bent[f].Points.data(),
                          bent[f].Points.size() * sizeof(TRealPoint)),
              0);
    EXPECT_EQ(Form1->Figures[f].Angles, bent[f].Angles);
    EXPECT_EQ(Form1->Figures[f].Bends, bent[f].Bends);
  }
}

TEST_F(ClipboardThroughQt, ARefusedPasteShowsAWarningBoxAndChangesNothing) {
  QGuiApplication::clipboard()->setText("{\"format\": \"stickpose pose\", \"version\": 4}");
  const TScene before = Form1->Figures;
  QString shown;
  bool warning = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      warning = box->icon() == QMessageBox::Warning;
      box->accept();
    }
  });
  closer.start(10);
  Key(Qt::Key_V, Qt::ControlModifier);
  closer.stop();
  EXPECT_EQ(shown.toStdString(),
            "The pose on the clipboard cannot be pasted\nMade by a newer version (4); this one reads "
            "version 3 and older");
  EXPECT_TRUE(warning);
  EXPECT_EQ(Form1->Figures[0].Points, before[0].Points);
  EXPECT_EQ(Form1->Figures[1].Points, before[1].Points);
}

}  // namespace
