#include "X11Window.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>

#include "X11Connection.h"

namespace {

// The top-level window of ours that has that native window now, or nullptr. Windows without a
// native one are passed over, since asking for their id would make one.
QWindow* TopLevelOf(xcb_window_t id) {
  for (QWindow* w : QGuiApplication::topLevelWindows()) {
    if (w->handle() != nullptr && static_cast<xcb_window_t>(w->winId()) == id) return w;
  }
  return nullptr;
}

QWidget* WidgetOf(const QWindow* window) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->windowHandle() == window) return w;
  }
  return nullptr;
}

// What a user's dismissal would do. Qt keeps a destroyed window visible and, for a modal
// dialog, blocks every other window of the program, the main window's close included; its nested
// event loop would never end.
void Dismiss(QWidget* widget) {
  const QPointer<QWidget> alive(widget);
  if (auto* dialog = qobject_cast<QDialog*>(widget)) {
    // A message box gives Esc to the button that stands for "no answer", if it has one.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &esc);
    if (alive && dialog->isVisible()) dialog->reject();
  } else {
    widget->close();
  }
  if (alive && widget->isVisible()) widget->hide();
}

// The server tells a window's own client of its destruction through DestroyNotify, and of its
// size through ConfigureNotify; Qt selects both (structure notify) on every top-level.
class WindowGuard : public QAbstractNativeEventFilter {
 public:
  xcb_window_t MainWindow = 0;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F) {
      case XCB_DESTROY_NOTIFY:
        Destroyed(static_cast<const xcb_destroy_notify_event_t*>(message)->window);
        return false;
      case XCB_CONFIGURE_NOTIFY:
        return Oversized(*static_cast<const xcb_configure_notify_event_t*>(message));
      default:
        return false;
    }
  }

 private:
  void Destroyed(xcb_window_t id) {
    if (id == 0) return;
    if (id == MainWindow) {
      MainWindow = 0;
      QCoreApplication::exit(0);
      return;
    }
    QWindow* window = TopLevelOf(id);
    if (window == nullptr) return;  // one that Qt itself destroyed, or not a top-level
    // Outside the dispatch of this event: dismissing re-enters Qt, and ends a nested event loop.
    QTimer::singleShot(0, window, [window] {
      if (!window->isVisible()) return;
      if (QWidget* widget = WidgetOf(window)) {
        Dismiss(widget);
      } else {
        window->close();
      }
    });
  }

  bool Oversized(const xcb_configure_notify_event_t& event) const {
    if (event.width <= kLargestWindowSide && event.height <= kLargestWindowSide) return false;
    if (event.event != event.window || TopLevelOf(event.window) == nullptr) return false;
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return false;
    const std::uint32_t size[] = {std::min<std::uint32_t>(event.width, kLargestWindowSide),
                                  std::min<std::uint32_t>(event.height, kLargestWindowSide)};
    xcb_configure_window(connection, event.window,
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(connection);
    // Qt never sees the size; it learns the bounded one from the notification of this request.
    return true;
  }
};

WindowGuard guard;

}  // namespace

void GuardWindowsOnX11(QWidget& mainWindow) {
  if (X11Connection() == nullptr || guard.MainWindow != 0) return;
  guard.MainWindow = static_cast<xcb_window_t>(mainWindow.winId());
  qGuiApp->installNativeEventFilter(&guard);
}
