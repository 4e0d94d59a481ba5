// What other X clients may do to the program's windows, and how the program stands up to it: any
// client can destroy, unmap or resize any window, whatever the window manager allows. Qt selects
// the structure events of its top-level windows but does not act on a destruction it did not ask
// for, and takes any size it is given.
#pragma once

class QWidget;

/// The largest width and height, in device pixels, that a top-level window of the program takes:
/// beyond any screen sold today, and small enough that no client can make the program allocate
/// gigabytes for the window's backing store (8192 x 8192 x 4 bytes is 256 MiB).
inline constexpr int kLargestWindowSide = 8192;

/// On X11, from now on:
/// - the main window (`mainWindow`) destroyed by another client (`xdotool windowclose`) makes the
///   event loop exit with code 0; without this the process would live on with no window;
/// - any other top-level window of the program destroyed (a message box, a dialog, a menu) counts
///   as dismissed without an answer: a dialog gets the Esc of a user, and is rejected if that does
///   not end it; anything else is closed (Qt itself gives it a new native window when it is shown
///   again);
/// - any such window unmapped by another client counts as dismissed the same way, once it has
///   stayed unmapped a moment without a window manager keeping it (iconified, hidden, or on a
///   desktop not shown);
/// - a top-level window resized beyond kLargestWindowSide is resized back within it before Qt
///   learns of the size;
/// - the main window, while its size is fixed (minimum and maximum equal), is asked back to that
///   size out of full screen or maximised when a window manager gives it another, a few times in a
///   row at most.
/// Does nothing elsewhere. Call once per application object, after the main window is shown.
void GuardWindowsOnX11(QWidget& mainWindow);
