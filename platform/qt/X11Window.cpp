#include "X11Window.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

namespace {

// The server tells a window's own client of its destruction through DestroyNotify, which Qt
// selects (structure notify) on every top-level but does not act on. The connection stays
// healthy, so no error path of Qt's would ever notice.
class DestroyWatch : public QAbstractNativeEventFilter {
 public:
  xcb_window_t Window = 0;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (Window == 0 || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
    if (static_cast<const xcb_destroy_notify_event_t*>(message)->window != Window) return false;
    Window = 0;
    QCoreApplication::exit(0);
    return false;
  }
};

DestroyWatch watch;

}  // namespace

void ExitWhenWindowDestroyed(QWidget& window) {
  if (qGuiApp == nullptr ||
      qGuiApp->nativeInterface<QNativeInterface::QX11Application>() == nullptr)
    return;
  watch.Window = static_cast<xcb_window_t>(window.winId());
  qGuiApp->installNativeEventFilter(&watch);
}
