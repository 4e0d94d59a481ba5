// A move through the real window: the mouse event delivered to the drawing surface by the
// application object, the handler's drag and full redraw, and the repaint that shows it, on Qt's
// offscreen platform so it runs without a display.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWidget>
#include <cstdlib>

#include "QtForms.h"
#include "BenchScenes.h"
#include "Unit1.h"

namespace {

// The application and its window, made on first use and never destroyed: Qt wants one
// application object per process, and tearing it down during static destruction, after the
// benchmark library has finished, buys nothing.
TForm1& Window() {
  static int argc = 1;
  static char name[] = "stickpose_bench";
  static char* argv[] = {name, nullptr};
  static TApplication* app = [] {
    // Without a display the benchmarks still run; a platform chosen by the caller is kept.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto* widgets = new TQtWidgetSet(argc, argv);
    auto* a = new TApplication(*widgets);
    a->Initialize();
    a->CreateForm(Form1);
    Form1->Peer().Show();
    QCoreApplication::processEvents();
    return a;
  }();
  static TForm1* const form = Form1;
  // The headless benchmarks, interleaved with this one, start programs of their own that take the
  // application, the main window and Form1 over and clear them when they end: this window is made
  // the program's again, or its moves would write their readout nowhere (or find no Form1).
  Application = app;
  Form1 = form;
  SetMainForm(form);
  return *form;
}

void Send(QWidget* target, QEvent::Type type, TRealPoint p, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
  const QPointF local(p.X + 0.5, p.Y + 0.5);
  QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

// Presses the manikin's shoulder handle (the torso's end), swings it as the raster benchmark does,
// letting the repaint run after every move, and lets go.
void WidgetMove(benchmark::State& state) {
  TForm1& form = Window();
  QWidget* image = &Widget(*form.Image1);
  TFigure& manikin = form.Figures[0];
  const TRealPoint shoulder =
      manikin.Points[FigureTypes[manikin.TypeIndex].Segments[bench::Torso].EndVertex];
  const auto path = bench::PointerSwing(manikin, bench::Torso);
  Send(image, QEvent::MouseButtonPress, shoulder, Qt::LeftButton, Qt::LeftButton);
  if (form.Grip != static_cast<std::int8_t>(bench::Torso)) {
    state.SkipWithError("the press did not take the torso's handle");
    return;
  }
  std::size_t k = 0;
  for (auto _ : state) {
    Send(image, QEvent::MouseMove, path[k], Qt::NoButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    k = (k + 1) % path.size();
  }
  Send(image, QEvent::MouseButtonRelease, path[k], Qt::LeftButton, Qt::NoButton);
  QCoreApplication::processEvents();
}

}  // namespace

// The window's canvas paints each frame on a thread of its own: its time counts too.
BENCHMARK(WidgetMove)->Name("widget/move")->MeasureProcessCPUTime();
