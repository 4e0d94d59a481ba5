// The X server connection Qt's xcb platform opened, for the few things the program asks the
// server itself: which keys are down, the clipboard read with a deadline, windows other clients
// destroy.
#pragma once

#include <xcb/xcb.h>

#include <QGuiApplication>

/// Qt's own connection, or null when Qt runs on another platform (offscreen, Wayland).
inline xcb_connection_t* X11Connection() {
  const auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}
