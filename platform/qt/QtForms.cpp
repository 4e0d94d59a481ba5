#include "QtForms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>
#include <exception>

#include "Keyboard.h"
#include "QtCanvas.h"

TApplication* Application = nullptr;

namespace {

// The message of the exception being handled; call only inside a catch block.
std::string CurrentExceptionMessage() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown exception";
  }
}

void ShowErrorBox(QWidget* parent, const std::string& message) {
  QMessageBox::critical(parent, QGuiApplication::applicationDisplayName(),
                        QString::fromStdString(message));
}

// Reports the exception being handled; call only inside a catch block.
void ReportException(TObject* sender) {
  if (Application != nullptr) {
    Application->HandleException(sender);
  } else {
    ShowErrorBox(nullptr, CurrentExceptionMessage());
  }
}

// Runs a handler of the program; whatever it throws ends the handler and is reported, so no
// exception ever unwinds through Qt's event delivery.
template <class Handler, class... Args>
void GuardedCall(TObject* sender, const Handler& handler, const Args&... args) {
  if (!handler) return;
  try {
    handler(args...);
  } catch (...) {
    ReportException(sender);
  }
}

// A position in widget pixels names the surface pixel that contains it. Qt hands over fractional
// positions on scaled screens.
int SurfacePixel(qreal v) { return static_cast<int>(std::floor(v)); }

TMouseButton ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return mbLeft;
    case Qt::RightButton:
      return mbRight;
    case Qt::MiddleButton:
      return mbMiddle;
    case Qt::BackButton:
      return mbExtra1;
    default:
      return mbExtra2;
  }
}

TShiftState ShiftOf(const QMouseEvent& e) {
  TShiftState s = 0;
  const Qt::KeyboardModifiers m = e.modifiers();
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  const Qt::MouseButtons b = e.buttons();
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

// Mouse events carry the modifiers as the window system saw them, which also covers a Shift that
// went down while another window had the keyboard.
void TrackShift(const QMouseEvent& e) {
  SetKeyDown(VK_SHIFT, e.modifiers().testFlag(Qt::ShiftModifier));
}

void TrackKey(const QKeyEvent& e, bool down) {
  // X11 repeats a held key as release-press pairs; the key stays down throughout.
  if (e.isAutoRepeat()) return;
  switch (e.key()) {
    case Qt::Key_CapsLock:
      SetKeyDown(VK_CAPITAL, down);
      break;
    case Qt::Key_Shift:
      SetKeyDown(VK_SHIFT, down);
      break;
    default:
      break;
  }
}

Qt::CursorShape ShapeOf(TCursor cursor) {
  switch (cursor) {
    case crOpenHand:
      return Qt::OpenHandCursor;
    case crClosedHand:
      return Qt::ClosedHandCursor;
    case crArrow:
      break;
  }
  return Qt::ArrowCursor;
}

}  // namespace

// The image's bitmap canvas: every stroke into it schedules a repaint of the control. Qt merges
// the requests into one paint after the running handler has returned.
class TImage::Surface : public TBitmapCanvas {
 public:
  Surface(TImage* owner, int width, int height, qreal devicePixelRatio)
      : TBitmapCanvas(width, height, devicePixelRatio), owner_(owner) {}

 protected:
  void DoFillRect(const TRect& rect) override {
    TBitmapCanvas::DoFillRect(rect);
    owner_->update();
  }
  void DoLineTo(TPoint from, TPoint to) override {
    TBitmapCanvas::DoLineTo(from, to);
    owner_->update();
  }
  void DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override {
    TBitmapCanvas::DoEllipse(x1, y1, x2, y2);
    owner_->update();
  }
  TPoint DoAngleArc(TPoint from, std::int32_t x, std::int32_t y, std::uint32_t radius,
                    float startAngle, float sweepAngle) override {
    const TPoint last = TBitmapCanvas::DoAngleArc(from, x, y, radius, startAngle, sweepAngle);
    owner_->update();
    return last;
  }

 private:
  TImage* owner_;
};

TImage::TImage(QWidget* parent) : QWidget(parent) {
  // Moves without a button choose the pointer's shape over the handles.
  setMouseTracking(true);
}

TImage::~TImage() = default;

void TImage::SetBounds(int left, int top, int width, int height) {
  setGeometry(left, top, width, height);
}

TCanvas& TImage::Canvas() {
  if (!surface_) {
    surface_ = std::make_unique<Surface>(this, Width(), Height(), devicePixelRatioF());
    // From now on the bitmap covers the whole control, so Qt need not clear the background
    // before every blit (about a tenth of a move through the window, measured).
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  return *surface_;
}

const QImage& TImage::Bitmap() {
  Canvas();
  return surface_->Finish();
}

void TImage::paintEvent(QPaintEvent*) {
  if (!surface_) return;
  // Qt repaints a window that has moved to a screen of another ratio.
  surface_->SetDevicePixelRatio(devicePixelRatioF());
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), surface_->Finish());
}

void TImage::mousePressEvent(QMouseEvent* event) {
  TrackShift(*event);
  const int x = SurfacePixel(event->position().x());
  const int y = SurfacePixel(event->position().y());
  GuardedCall(this, OnMouseDown, this, ButtonOf(event->button()), ShiftOf(*event), x, y);
  UpdateCursor(x, y);
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
  TrackShift(*event);
  const int x = SurfacePixel(event->position().x());
  const int y = SurfacePixel(event->position().y());
  if (event->buttons() != Qt::NoButton) {
    GuardedCall(this, OnMouseMove, this, ShiftOf(*event), x, y);
  }
  UpdateCursor(x, y);
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
  TrackShift(*event);
  const int x = SurfacePixel(event->position().x());
  const int y = SurfacePixel(event->position().y());
  GuardedCall(this, OnMouseUp, this, ButtonOf(event->button()), ShiftOf(*event), x, y);
  UpdateCursor(x, y);
}

// Qt follows the second press of a double click with a double-click event, whose default handling
// would deliver that press a second time.
void TImage::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void TImage::UpdateCursor(int x, int y) {
  TCursor wanted = crArrow;
  if (OnCursorAt) {
    try {
      wanted = OnCursorAt(x, y);
    } catch (...) {
      ReportException(this);
    }
  }
  const Qt::CursorShape shape = ShapeOf(wanted);
  if (cursor().shape() != shape) setCursor(shape);
}

TForm::TForm() = default;

TForm::~TForm() {
  if (::MainForm() == this) SetMainForm(nullptr);
}

void TForm::CaptionChanged() { setWindowTitle(QString::fromStdString(Caption())); }

void TForm::DoCreate() { GuardedCall(this, OnCreate, this); }

void TForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (placed_ || event->spontaneous()) return;
  placed_ = true;
  if (Position != poScreenCenter) return;
  // Without a window manager nobody else would place the window. The frame is not known before
  // the first show, so the client area is centred; a frame adds only its few pixels.
  if (QScreen* s = screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
  }
}

void TForm::keyPressEvent(QKeyEvent* event) {
  TrackKey(*event, true);
  QWidget::keyPressEvent(event);
}

void TForm::keyReleaseEvent(QKeyEvent* event) {
  TrackKey(*event, false);
  QWidget::keyReleaseEvent(event);
}

void TForm::changeEvent(QEvent* event) {
  // The releases of keys held while the window loses the keyboard go to another window.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) ReleaseAllKeys();
  QWidget::changeEvent(event);
}

TApplication::TApplication(int& argc, char** argv) : argc_(argc), argv_(argv) {
  Application = this;
}

TApplication::~TApplication() {
  // Forms are widgets: they go before the Qt application they live in.
  for (QPointer<TForm>& form : forms_) delete form.data();
  forms_.clear();
  qt_.reset();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  if (qt_) return;
  QCoreApplication::setApplicationName("stickpose");
  QGuiApplication::setDesktopFileName("stickpose");
  qt_ = std::make_unique<QApplication>(argc_, argv_);
}

void TApplication::Adopt(TForm* form) {
  forms_.emplace_back(form);
  if (!main_form_) {
    main_form_ = form;
    SetMainForm(form);
  }
  form->DoCreate();
}

int TApplication::Run() {
  if (!qt_) Initialize();
  if (!main_form_) return 0;
  main_form_->show();
  return QApplication::exec();
}

void TApplication::HandleException(TObject* Sender) {
  const std::string message = CurrentExceptionMessage();
  if (OnException) {
    OnException(Sender, message);
  } else {
    ShowException(message);
  }
}

void TApplication::ShowException(const std::string& Message) {
  ShowErrorBox(main_form_.data(), Message);
}
