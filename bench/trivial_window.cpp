// The yardstick for the window benchmark: the least a Qt Widgets program does per mouse move while
// a button is held, a new title, a 20 x 20 square filled where the pointer is and a repaint of the
// whole 340 x 340 window asked for (Qt clears the rest to the window's background). Placed at the
// top left of the screen; stickpose centres itself, so the two never overlap on the benchmark's
// 1024 x 768 screen.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace {

class TrivialWindow : public QWidget {
 protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    at_ = event->position().toPoint();
    setWindowTitle(QString::number(at_.x()) + QStringLiteral(" , ") + QString::number(at_.y()));
    update();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(at_ - QPoint(10, 10), QSize(20, 20)), Qt::red);
  }

 private:
  QPoint at_;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  TrivialWindow window;
  window.setWindowTitle(QStringLiteral("trivial"));
  window.setGeometry(0, 0, 340, 340);
  window.show();
  return QApplication::exec();
}
