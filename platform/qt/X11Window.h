// The main window's end when another client destroys it.
#pragma once

class QWidget;

/// On X11, makes the event loop exit with code 0 as soon as the server reports that the
/// top-level window of `window` was destroyed (by `xdotool windowclose`, say); without this the
/// process would live on with no window. Does nothing elsewhere. Call after the window is shown.
void ExitWhenWindowDestroyed(QWidget& window);
