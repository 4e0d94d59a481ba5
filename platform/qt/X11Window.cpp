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
#include <cstdlib>
#include <cstring>
#include <vector>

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

// What another client's unmap of a window is given before it counts: a window manager that
// iconifies a window unmaps it first and says so in its WM_STATE right after, and one that
// reparents a mapped window unmaps and maps it again.
constexpr int kUnmapSettleMs = 250;
// Requests in a row that put the main window back to its size, after which a window manager that
// keeps refusing them is left alone rather than asked for ever.
constexpr int kMostSizeRequests = 3;

xcb_atom_t AtomNamed(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// The 32-bit values of a window's property, none when it has none.
std::vector<std::uint32_t> Property(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t property) {
  std::vector<std::uint32_t> values;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ANY, 0, 64), nullptr);
  if (reply != nullptr && reply->format == 32) {
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    values.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return values;
}

// Whether the window is unmapped now and no window manager keeps it: one that iconifies a window
// marks it so (WM_STATE Iconic, or hidden), and one that shows another desktop keeps the windows
// of the others unmapped in their normal state (IceWM); one that learns of another client's unmap
// withdraws the window, and without one nobody marks it at all.
bool UnmappedForGood(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, window), nullptr);
  const bool unmapped = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_UNMAPPED;
  std::free(attributes);
  if (!unmapped) return false;
  constexpr std::uint32_t kNormal = 1, kIconic = 3, kAllDesktops = 0xFFFFFFFF;
  const std::vector<std::uint32_t> state =
      Property(connection, window, AtomNamed(connection, "WM_STATE"));
  if (!state.empty() && state.front() == kIconic) return false;
  const xcb_atom_t hidden = AtomNamed(connection, "_NET_WM_STATE_HIDDEN");
  for (const std::uint32_t s :
       Property(connection, window, AtomNamed(connection, "_NET_WM_STATE"))) {
    if (s == hidden) return false;
  }
  if (!state.empty() && state.front() == kNormal) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::vector<std::uint32_t> desktop =
        Property(connection, window, AtomNamed(connection, "_NET_WM_DESKTOP"));
    const std::vector<std::uint32_t> shown =
        Property(connection, root, AtomNamed(connection, "_NET_CURRENT_DESKTOP"));
    if (!desktop.empty() && !shown.empty() && desktop.front() != kAllDesktops &&
        desktop.front() != shown.front()) {
      return false;
    }
  }
  return true;
}

// Asks the window manager to take the window out of full screen and maximised, as a pager would.
void LeaveLargeStates(xcb_connection_t* connection, xcb_window_t window) {
  const xcb_atom_t states = AtomNamed(connection, "_NET_WM_STATE");
  constexpr std::uint32_t kRemove = 0, kFromAPager = 2;
  const xcb_atom_t pairs[][2] = {
      {AtomNamed(connection, "_NET_WM_STATE_FULLSCREEN"), XCB_ATOM_NONE},
      {AtomNamed(connection, "_NET_WM_STATE_MAXIMIZED_VERT"),
       AtomNamed(connection, "_NET_WM_STATE_MAXIMIZED_HORZ")},
  };
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  for (const auto& pair : pairs) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = states;
    message.data.data32[0] = kRemove;
    message.data.data32[1] = pair[0];
    message.data.data32[2] = pair[1];
    message.data.data32[3] = kFromAPager;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
  }
}

// The server tells a window's own client of its destruction through DestroyNotify, of its unmap
// through UnmapNotify and of its size through ConfigureNotify; Qt selects all three (structure
// notify) on every top-level.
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
      case XCB_UNMAP_NOTIFY:
        Unmapped(*static_cast<const xcb_unmap_notify_event_t*>(message));
        return false;
      case XCB_CONFIGURE_NOTIFY: {
        const auto& configure = *static_cast<const xcb_configure_notify_event_t*>(message);
        if (Oversized(configure)) return true;
        KeepFixedSize(configure);
        return false;
      }
      default:
        return false;
    }
  }

 private:
  // A dialog unmapped by another client stays shown as far as Qt knows, and a modal one blocks
  // every other window as a destroyed one does; unless a window manager put it away, it is
  // dismissed the same way.
  void Unmapped(const xcb_unmap_notify_event_t& event) {
    if (event.event != event.window || event.window == MainWindow) return;
    QWindow* window = TopLevelOf(event.window);
    if (window == nullptr || !window->isVisible()) return;  // Qt's own hide
    const xcb_window_t id = event.window;
    QTimer::singleShot(kUnmapSettleMs, window, [window, id] {
      xcb_connection_t* connection = X11Connection();
      if (connection == nullptr || !window->isVisible() || window->handle() == nullptr ||
          static_cast<xcb_window_t>(window->winId()) != id || !UnmappedForGood(connection, id)) {
        return;
      }
      if (QWidget* widget = WidgetOf(window)) {
        Dismiss(widget);
      } else {
        window->close();
      }
    });
  }

  // The main window has the size of what it shows (its minimum and maximum are equal). Window
  // managers that take no notice of that (IceWM resizes it on request, and puts it full screen)
  // are asked to give it back.
  void KeepFixedSize(const xcb_configure_notify_event_t& event) {
    if (event.window != MainWindow || event.event != event.window) return;
    QWindow* window = TopLevelOf(event.window);
    const QWidget* widget = window != nullptr ? WidgetOf(window) : nullptr;
    if (widget == nullptr || widget->minimumSize() != widget->maximumSize()) return;
    const QSize fixed = widget->minimumSize() * window->devicePixelRatio();
    if (event.width == fixed.width() && event.height == fixed.height()) {
      size_requests_ = 0;
      return;
    }
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr || size_requests_ >= kMostSizeRequests) return;
    ++size_requests_;
    LeaveLargeStates(connection, event.window);
    const std::uint32_t size[] = {static_cast<std::uint32_t>(fixed.width()),
                                  static_cast<std::uint32_t>(fixed.height())};
    xcb_configure_window(connection, event.window,
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(connection);
  }

  int size_requests_ = 0;  // asked in a row without the window coming back to its size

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
  // A later application object in the same process (tests make one each) is guarded anew.
  QObject::connect(qGuiApp, &QObject::destroyed, [] { guard.MainWindow = 0; });
}
