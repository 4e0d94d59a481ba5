// Sections: conversions of Qt's events, the image widget and its peer, the form widget and its
// peer, the widget set.
#include "QtForms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cmath>

#include "Keyboard.h"
#include "QtCanvas.h"
#include "QtPicture.h"
#include "QtStart.h"
#include "X11Clipboard.h"
#include "X11Keys.h"
#include "X11Window.h"

namespace {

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

TShiftState ModifiersOf(Qt::KeyboardModifiers m) {
  TShiftState s = 0;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  return s;
}

TShiftState ShiftOf(const QSinglePointEvent& e) {
  TShiftState s = ModifiersOf(e.modifiers());
  const Qt::MouseButtons b = e.buttons();
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

// The virtual-key code of a Qt key, or 0 for keys the program has no name for; `usLetter` is the
// letter of the key's place on a US layout (UsLetterAt), or 0.
int VirtualKeyOf(int key, int usLetter) {
  switch (key) {
    case Qt::Key_CapsLock:
      return VK_CAPITAL;
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Down:
      return VK_DOWN;
    default:
      break;
  }
  // Letters and digits have their ASCII codes in both.
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
  // A layout without Latin letters (Cyrillic, Greek, ...) would leave every letter shortcut out of
  // reach; there a letter key stands for the letter of its place on a US layout, as in browsers.
  // A Latin letter is the layout's own, as Z and Y on a German one.
  const auto ucs4 = static_cast<char32_t>(key);
  if (QChar::isLetter(ucs4) && QChar::script(ucs4) != QChar::Script_Latin) return usLetter;
  return 0;
}

// Whether a drag offers what a drop may bring: a list of files, or text. Only its types are looked
// at; fetching anything from the other program here would wait for it on every entry.
bool OffersDrop(const QMimeData& mime) { return mime.hasUrls() || mime.hasText(); }

// The local files of a list of URLs (text/uri-list: one a line, # for comments); a link to
// elsewhere is none.
std::vector<std::string> LocalFiles(const QList<QUrl>& urls) {
  std::vector<std::string> files;
  for (const QUrl& url : urls) {
    if (url.isLocalFile()) files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  }
  return files;
}

std::vector<std::string> LocalFiles(const std::string& uriList) {
  QList<QUrl> urls;
  for (const QByteArray& line : QByteArray::fromStdString(uriList).split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
    urls.push_back(QUrl::fromEncoded(trimmed));
  }
  return LocalFiles(urls);
}

// What a drop brings: the local files it names, or when it offers no list of files, its text, of
// at most `limit` bytes. On X11 read by the program itself within one bounded wait; elsewhere
// through Qt, which takes in the whole text before its size is known.
TDropData DropOf(const QMimeData& mime, std::size_t limit) {
  TDropData drop;
  if (std::optional<TClipboardRead> read = ReadX11Drop({"text/uri-list", "text/plain"}, limit)) {
    switch (read->Result) {
      case TClipboardRead::TResult::Read:
        if (read->Format == "text/uri-list") {
          drop.Files = LocalFiles(read->Bytes);
        } else {
          drop.Text = std::move(read->Bytes);
        }
        break;
      case TClipboardRead::TResult::TooLong:
        if (read->Format == "text/plain") {
          drop.TextRead = TDropData::TTextRead::TooLong;
          drop.TextSize = read->Size;
          drop.TextSizeAtLeast = read->SizeAtLeast;
        }
        break;
      case TClipboardRead::TResult::NoAnswer:
        drop.TextRead = TDropData::TTextRead::NoAnswer;
        break;
      case TClipboardRead::TResult::NotOffered:
        break;
    }
    return drop;
  }
  if (mime.hasUrls()) {
    drop.Files = LocalFiles(mime.urls());
  } else if (mime.hasText()) {
    const QString utf8 = QStringLiteral("text/plain;charset=utf-8");
    // The bytes as they came: no copy of them as UTF-16 on the way.
    const QByteArray bytes = mime.hasFormat(utf8) ? mime.data(utf8) : mime.text().toUtf8();
    if (static_cast<std::size_t>(bytes.size()) > limit) {
      drop.TextRead = TDropData::TTextRead::TooLong;
      drop.TextSize = static_cast<std::size_t>(bytes.size());
    } else {
      drop.Text.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
  }
  return drop;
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

// Shows an image control's bitmap and hands its mouse events to the control.
class ImageWidget : public QWidget {
 public:
  ImageWidget(TImage& image, QWidget* parent) : QWidget(parent), image_(image) {
    // Moves without a button choose the pointer's shape over the handles.
    setMouseTracking(true);
  }

  TBitmapCanvas& MakeCanvas(int width, int height) {
    canvas_ = std::make_unique<TBitmapCanvas>(width, height, devicePixelRatioF());
    // On X11 Qt's repaint begins by waiting for the server to be done with the last frame, and
    // the canvas paints the new one meanwhile on a thread of its own. Elsewhere there is no such
    // wait to fill, and painting on another core costs more than it saves.
    paint_while_waiting_ = QGuiApplication::platformName() == QLatin1String("xcb");
    if (paint_while_waiting_) canvas_->StartPaintingThread();
    // From now on the bitmap covers the whole control, so Qt need not clear the background
    // before every blit (about a tenth of a move through the window, measured).
    setAttribute(Qt::WA_OpaquePaintEvent);
    return *canvas_;
  }
  TBitmapCanvas* Canvas() { return canvas_.get(); }

  // The canvas changed. Within the surface's own mouse handlers the repaint is asked for when the
  // handler is done, for the part that changed, so that Qt copies and the server shows no more;
  // from anywhere else, for the whole surface.
  void Changed() {
    if (handling_) {
      changed_ = true;
    } else {
      update();
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!canvas_) return;
    // Qt repaints a window that has moved to a screen of another ratio; the program then draws
    // the picture again at the new ratio before it is shown.
    if (canvas_->SetDevicePixelRatio(devicePixelRatioF())) image_.ResolutionChanged();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), canvas_->Finish());
  }
  void mousePressEvent(QMouseEvent* e) override {
    TakeHeldKeysOfX11Event(e->timestamp());
    held_ |= e->button();
    Remember(*e);
    Handle([&] { image_.MouseDown(ButtonOf(e->button()), ShiftOf(*e), last_.x(), last_.y()); });
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    TakeHeldKeysOfX11Event(e->timestamp());
    if (e->buttons() != Qt::NoButton) Remember(*e);
    Handle([&] {
      image_.MouseMove(ShiftOf(*e), SurfacePixel(e->position().x()),
                       SurfacePixel(e->position().y()), e->buttons() != Qt::NoButton);
    });
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    TakeHeldKeysOfX11Event(e->timestamp());
    held_ &= ~e->button();
    Handle([&] {
      image_.MouseUp(ButtonOf(e->button()), ShiftOf(*e), SurfacePixel(e->position().x()),
                     SurfacePixel(e->position().y()));
    });
  }
  void wheelEvent(QWheelEvent* e) override {
    TakeHeldKeysOfX11Event(e->timestamp());
    const int x = SurfacePixel(e->position().x()), y = SurfacePixel(e->position().y());
    // Turning is up and down; a sideways wheel or swipe means nothing here.
    const int delta = e->angleDelta().y();
    Handle([&] { image_.MouseWheel(ShiftOf(*e), delta, x, y); });
    e->accept();
  }
  void leaveEvent(QEvent* e) override {
    image_.MouseLeave();
    QWidget::leaveEvent(e);
  }
  void showEvent(QShowEvent* e) override {
    // The top-level's native window exists from its first show on; watching it twice is harmless.
    if (QWindow* w = window()->windowHandle()) w->installEventFilter(this);
    QWidget::showEvent(e);
  }
  // Unmapped (or minimized), the window loses the pointer grab and its releases go elsewhere; Qt
  // says so only to the native window, as an expose that leaves it unexposed.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Expose && watched == window()->windowHandle()) {
      if (!window()->windowHandle()->isExposed()) {
        LetGo();
        hidden_ = true;
      } else if (hidden_) {
        // A window resized while it was unmapped is shown again from Qt's backing store, whose
        // new part Qt never asks anyone to paint: it would stay black. So the whole surface is
        // repainted when the window is shown again after it was hidden.
        hidden_ = false;
        update();
      }
    }
    return QWidget::eventFilter(watched, e);
  }
  // Qt 6 delivers the second press of a double click as this event alone. The program gives
  // double clicks no meaning, so it is a press like any other; a platform that delivered the
  // press as well has already marked the button held, and then this one is a repeat.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    e->accept();
    if (!held_.testFlag(e->button())) mousePressEvent(e);
  }

 private:
  // Runs a mouse handler of the control, then asks for the repaint of what it changed.
  template <class F>
  void Handle(F handler) {
    handling_ = true;
    handler();
    handling_ = false;
    if (!changed_ || !canvas_) return;
    changed_ = false;
    // The repaint waits for a painting left to the canvas's thread. One box round the parts: Qt
    // sends the server each rectangle of a region apart, which costs more than the pixels between
    // them.
    const TDamage parts =
        paint_while_waiting_ ? canvas_->TakeDamageWhilePainting() : canvas_->TakeDamage();
    const QRect damage = ToQRect(parts.Bounds());
    if (!damage.isEmpty()) update(damage);
  }

  void Remember(const QMouseEvent& e) {
    last_ = QPoint(SurfacePixel(e.position().x()), SurfacePixel(e.position().y()));
    last_shift_ = ShiftOf(e);
  }

  // Lets go of every held button as its release would, where the pointer was last seen.
  void LetGo() {
    for (const Qt::MouseButton b :
         {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton}) {
      if (!held_.testFlag(b)) continue;
      held_ &= ~b;
      image_.MouseUp(ButtonOf(b), last_shift_, last_.x(), last_.y());
    }
    held_ = Qt::NoButton;
  }

  TImage& image_;
  std::unique_ptr<TBitmapCanvas> canvas_;
  // The buttons pressed here and not yet released, and the position and modifiers of the last
  // press or drag, for letting go when the window loses the mouse.
  Qt::MouseButtons held_;
  QPoint last_;
  TShiftState last_shift_ = 0;
  bool hidden_ = false;    // the window was unmapped or minimized and is not shown again yet
  bool handling_ = false;  // in a mouse handler of the control
  bool changed_ = false;   // the canvas changed during it
  bool paint_while_waiting_ = false;  // whether the canvas paints a frame on its own thread
};

class QtImagePeer : public TImagePeer {
 public:
  QtImagePeer(TImage& image, QWidget* parent) : widget_(new ImageWidget(image, parent)) {
    // A control made once the window is on the screen (the frame strip) shows with it only when
    // asked; one made before shows with the window.
    if (parent != nullptr && parent->isVisible()) widget_->show();
  }
  ~QtImagePeer() override { delete widget_; }

  void SetBounds(int left, int top, int width, int height) override {
    widget_->setGeometry(left, top, width, height);
  }
  TCanvas& CreateCanvas(int width, int height) override {
    return widget_->MakeCanvas(width, height);
  }
  void Invalidate() override { widget_->Changed(); }
  void SetCursor(TCursor cursor) override {
    const Qt::CursorShape shape = ShapeOf(cursor);
    if (widget_->cursor().shape() != shape) widget_->setCursor(shape);
  }
  // On X11 a round trip to the server (QueryPointer). Only over a window of this program that is
  // shown: the server's pointer over another program's window in front says nothing of ours.
  std::optional<TPoint> PointerPosition() override {
    if (!widget_->isVisible()) return std::nullopt;
    const QPoint global = QCursor::pos(widget_->screen());
    const QWidget* top = QApplication::topLevelAt(global);
    if (top != widget_->window()) return std::nullopt;
    const QPointF local = widget_->mapFromGlobal(QPointF(global));
    return Point(SurfacePixel(local.x()), SurfacePixel(local.y()));
  }

  ImageWidget& Widget() { return *widget_; }

 private:
  ImageWidget* widget_;  // a child of the form's widget until this peer deletes it
};

// A top-level window that hands its key events and the loss of the keyboard to its form.
class FormWidget : public QWidget {
 public:
  explicit FormWidget(TForm& form) : form_(form) { setAcceptDrops(true); }

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    // The native window exists from the first show on; watching it twice is harmless.
    if (QWindow* w = windowHandle()) w->installEventFilter(this);
    if (placed_ || event->spontaneous()) return;
    placed_ = true;
    // A window manager keeps the window within the bound that the X11 guard enforces on clients
    // that resize it themselves; the bound is in device pixels, the widget's size in logical ones.
    // A window of a fixed size is within it already.
    const int largest = static_cast<int>(kLargestWindowSide / devicePixelRatioF());
    setMaximumSize(std::min(maximumWidth(), largest), std::min(maximumHeight(), largest));
    if (form_.Position != poScreenCenter) return;
    // Without a window manager nobody else would place the window. The frame is not known before
    // the first show, so the client area is centred; a frame adds only its few pixels.
    if (QScreen* s = screen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(s->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  // Qt's native scan code is the XKB keycode on X11 and Wayland, and 0 where there is none.
  void keyPressEvent(QKeyEvent* e) override {
    const int usLetter = UsLetterAt(e->nativeScanCode());
    const int key = VirtualKeyOf(e->key(), usLetter);
    if (key != 0 || usLetter != 0) {
      form_.KeyDown(key, ModifiersOf(e->modifiers()), e->isAutoRepeat(), usLetter);
    }
    QWidget::keyPressEvent(e);
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    const int usLetter = UsLetterAt(e->nativeScanCode());
    const int key = VirtualKeyOf(e->key(), usLetter);
    if (key != 0 || usLetter != 0) {
      form_.KeyUp(key, ModifiersOf(e->modifiers()), e->isAutoRepeat(), usLetter);
    }
    QWidget::keyReleaseEvent(e);
  }
  // A close that comes while a question is up, above all one asked inside the close query
  // itself, is refused before it reaches the widget: Qt takes a second close of a widget whose
  // close event is still being handled as accepted, and would end the program inside the
  // question.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Close && watched == windowHandle() && TModalQuestion::Up()) {
      e->ignore();
      return true;
    }
    return QWidget::eventFilter(watched, e);
  }
  // The close button, the window manager and QWidget::close all come here.
  void closeEvent(QCloseEvent* event) override {
    if (form_.CloseQuery()) {
      event->accept();
    } else {
      event->ignore();
    }
  }
  // A drop only reads what it is given: it is a copy whatever the source proposes, never a move,
  // after which the source would delete what was dragged.
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (!form_.TakesDrops() || !OffersDrop(*event->mimeData())) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    if (!form_.TakesDrops() || !OffersDrop(*event->mimeData())) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
  }
  void dropEvent(QDropEvent* event) override {
    if (!form_.TakesDrops()) return;
    // What the user does while the drop is read is carried out once the form has taken it, after
    // the box that says why nothing came, as after a paste.
    auto hold = std::make_shared<TInputHold>();
    TDropData drop = DropOf(*event->mimeData(), form_.DropTextLimit);
    if (!form_.AcceptsDrop(drop)) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Once the drop is over: a warning box shown inside it would keep the other program waiting
    // for the drop's end.
    QMetaObject::invokeMethod(
        this, [this, drop = std::move(drop), hold = std::move(hold)] { form_.DragDrop(drop); },
        Qt::QueuedConnection);
  }
  void changeEvent(QEvent* event) override {
    // The releases of keys held while the window loses the keyboard go to another window.
    if (event->type() == QEvent::ActivationChange) {
      if (!isActiveWindow()) {
        form_.Deactivate();
      } else {
        ReadHeldKeysFromServer(/*reloadMapping=*/true);
      }
    }
    QWidget::changeEvent(event);
  }

 private:
  TForm& form_;
  bool placed_ = false;
};

class QtFormPeer : public TFormPeer {
 public:
  explicit QtFormPeer(TForm& form) : widget_(new FormWidget(form)) {}
  ~QtFormPeer() override { delete widget_; }

  std::unique_ptr<TImagePeer> CreateImage(TImage& image) override {
    return std::make_unique<QtImagePeer>(image, widget_);
  }
  void SetCaption(std::string_view caption) override {
    widget_->setWindowTitle(
        QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
  }
  // The window is as large as what it shows: its minimum and maximum are that size, which tells
  // a window manager that it can be neither resized nor maximised.
  void SetClientSize(int width, int height) override {
    const int grown = height - widget_->height();
    widget_->setFixedSize(width, height);
    if (grown > 0 && widget_->isVisible()) KeepOnScreen();
  }
  void Show() override { widget_->show(); }
  // QWidget::close() sends the close event that the window manager's close button sends.
  void Close() override { widget_->close(); }

  FormWidget& Widget() { return *widget_; }

 private:
  // A window grows downwards, as the frame strip makes it: one near the foot of its screen would
  // put the new part out of sight, and window managers leave it there. It is moved up as far as
  // that takes, never above the screen's top.
  void KeepOnScreen() {
    const QScreen* screen = widget_->screen();
    if (screen == nullptr) return;
    const QRect room = screen->availableGeometry();
    const QRect frame = widget_->frameGeometry();
    const int over = frame.bottom() - room.bottom();
    if (over <= 0) return;
    widget_->move(frame.left(), std::max(room.top(), frame.top() - over));
  }

  FormWidget* widget_;
};

}  // namespace

namespace {

// Written by the handler of SIGTERM and SIGHUP, read by the event loop: a write is all a signal
// handler may safely do.
int ending_pipe[2] = {-1, -1};

void OnEndingSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(ending_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

TQtWidgetSet::TQtWidgetSet(int& argc, char** argv) : argc_(argc), argv_(argv) {}

TQtWidgetSet::~TQtWidgetSet() = default;

void TQtWidgetSet::OnEnding(std::function<void()> keep) {
  Initialize();
  ending_ = std::move(keep);
  if (ending_notifier_ || pipe2(ending_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  ending_notifier_ = std::make_unique<QSocketNotifier>(ending_pipe[0], QSocketNotifier::Read);
  QObject::connect(ending_notifier_.get(), &QSocketNotifier::activated, [this] {
    char bytes[16];
    while (read(ending_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (ending_) GuardedCall(nullptr, ending_);
    // Every event loop, a dialog's too, returns; Run then returns 0.
    QCoreApplication::exit(0);
  });
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  const auto session = [this](QSessionManager&) {
    if (ending_) GuardedCall(nullptr, ending_);
  };
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, session);
  QObject::connect(qApp, &QGuiApplication::saveStateRequest, session);
}

void TQtWidgetSet::Initialize() {
  if (qt_) return;
  // The program keeps no settings, but Qt's own file dialog writes its history of folders into the
  // user's; those lead to a folder inside /dev/null, which can never be made.
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null/settings"));
  }
  QCoreApplication::setApplicationName("stickpose");
  QGuiApplication::setDesktopFileName("stickpose");
  qt_ = StartQt(argc_, argv_);
}

std::unique_ptr<TFormPeer> TQtWidgetSet::CreateForm(TForm& form) {
  return std::make_unique<QtFormPeer>(form);
}

int TQtWidgetSet::Run(TForm& mainForm) {
  Initialize();
  mainForm.Peer().Show();
  GuardWindowsOnX11(Widget(mainForm));
  FollowHeldKeysOnX11();
  FollowDropsOnX11();
  return QApplication::exec();
}

void TQtWidgetSet::QueueCall(std::function<void()> call) {
  Initialize();
  QMetaObject::invokeMethod(
      qt_.get(), [call = std::move(call)] { GuardedCall(nullptr, call); }, Qt::QueuedConnection);
}

namespace {

// A QTimer owned by the timer handed out, so that destroying the handle stops it.
class QtTimer : public TTimer {
 public:
  QtTimer(std::chrono::milliseconds period, bool repeat, std::function<void()> tick) {
    // Precise: playback shows frames on time, and a coarse timer may fire 5% of its period late.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(!repeat);
    QObject::connect(&timer_, &QTimer::timeout,
                     [tick = std::move(tick)] { GuardedCall(nullptr, tick); });
    timer_.start(period);
  }

 private:
  QTimer timer_;
};

}  // namespace

std::unique_ptr<TTimer> TQtWidgetSet::StartTimer(std::chrono::milliseconds period, bool repeat,
                                                 std::function<void()> tick) {
  Initialize();
  return std::make_unique<QtTimer>(period, repeat, std::move(tick));
}

std::unique_ptr<TPixelCanvas> TQtWidgetSet::MakePixelCanvas(int width, int height, int ratio,
                                                             bool transparent) {
  return ::MakePixelCanvas(width, height, ratio, transparent);
}

void TQtWidgetSet::ShowError(TForm* owner, const std::string& message) {
  const TModalQuestion up;
  QMessageBox::critical(owner != nullptr ? &Widget(*owner) : nullptr,
                        QGuiApplication::applicationDisplayName(), QString::fromStdString(message));
}

void TQtWidgetSet::ShowWarning(TForm* owner, const std::string& message) {
  const TModalQuestion up;
  QMessageBox::warning(owner != nullptr ? &Widget(*owner) : nullptr,
                       QGuiApplication::applicationDisplayName(), QString::fromStdString(message));
}

QWidget& Widget(TForm& form) { return static_cast<QtFormPeer&>(form.Peer()).Widget(); }

QWidget& Widget(TImage& image) { return static_cast<QtImagePeer&>(image.Peer()).Widget(); }

const QImage& Bitmap(TImage& image) {
  image.Canvas();
  return static_cast<QtImagePeer&>(image.Peer()).Widget().Canvas()->Finish();
}
