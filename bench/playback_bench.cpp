// Playback in the real window: stickpose opened on an animation of 100 frames of 100 manikins at
// 24 frames a second under its own Xvfb, Space pressed with XTest, and the times the server
// reports the window damaged while it plays: how late each frame is against the clock's schedule
// (frames late by more than one period) and the spread of the intervals. Then Right held down at
// the server's key repeat: how many frames it showed against how many repeats came.
//
//   stickpose_playback_bench --xvfb=PATH --program=PATH [--seconds=S] [--table=FILE]
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BuiltinTypes.h"
#include "PoseText.h"
#include "Scene.h"
#include "XSession.h"

namespace {

using namespace std::chrono_literals;
using xsession::Clock;

constexpr int kFrames = 100, kFigures = 100, kRate = 24;

std::string Option(int argc, char** argv, const std::string& name, const std::string& fallback) {
  const std::string prefix = "--" + name + "=";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind(prefix, 0) == 0) return a.substr(prefix.size());
  }
  return fallback;
}

// 100 frames of 100 manikins spread over the surface, their arms and legs swung a little more in
// each frame, so that every frame differs from the one before everywhere.
std::string Animation() {
  BuildFigureTypes();
  std::vector<TScene> frames;
  for (int k = 0; k < kFrames; ++k) {
    TScene scene;
    for (int f = 0; f < kFigures; ++f) {
      TSceneFigure m = NewFigure(0, 1.0f, Point(30 + (f * 37) % 280, 80 + (f * 53) % 200));
      m.Id = static_cast<std::uint32_t>(f + 1);
      const double swing = 0.5 * std::sin(2 * 3.14159265358979 * k / kFrames + f);
      m.Angles[3] += swing;
      m.Angles[4] -= swing;
      m.Angles[7] += 0.6 * swing;
      m.Angles[8] -= 0.6 * swing;
      m.PlaceAt(m.Points[0]);
      scene.push_back(std::move(m));
    }
    frames.push_back(std::move(scene));
  }
  return AnimationText(frames, kRate);
}

void Key(Display* dpy, KeySym sym, bool down) {
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), down ? True : False, CurrentTime);
  XSync(dpy, False);
}

// The times of the damage reports on `damage` for `span`, those within 2 ms of the one before
// taken as one frame's (the surface and the strip's mark are reported apart).
std::vector<Clock::time_point> Damages(Display* dpy, int damageEvent, Damage damage,
                                       Clock::duration span) {
  std::vector<Clock::time_point> at;
  const auto end = Clock::now() + span;
  while (Clock::now() < end) {
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type != damageEvent + XDamageNotify ||
          reinterpret_cast<XDamageNotifyEvent*>(&e)->damage != damage) {
        continue;
      }
      const auto now = Clock::now();
      if (at.empty() || now - at.back() > 2ms) at.push_back(now);
      XDamageSubtract(dpy, damage, 0, 0);
    }
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    poll(&p, 1, 1);
  }
  return at;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string Fixed(double v, int decimals) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(decimals);
  out << v;
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string xvfb = Option(argc, argv, "xvfb", "");
  const std::string program = Option(argc, argv, "program", "");
  const std::string table = Option(argc, argv, "table", "");
  const int seconds = std::stoi(Option(argc, argv, "seconds", "10"));
  if (xvfb.empty() || program.empty()) {
    std::cerr << "usage: stickpose_playback_bench --xvfb=PATH --program=PATH [--seconds=S]"
                 " [--table=FILE]\n";
    return 2;
  }
  const std::string file = xsession::FreshStateFolder() + "/playback.stickpose";
  std::ofstream(file) << Animation();

  std::optional<xsession::Child> server;
  const std::string display = xsession::StartXvfb(xvfb, server);
  Display* dpy = display.empty() ? nullptr : XOpenDisplay(display.c_str());
  if (dpy == nullptr) {
    std::cerr << "Xvfb did not start\n";
    return 1;
  }
  XSetErrorHandler(xsession::IgnoreXError);
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) return 1;
  xsession::Child stickpose({program, file}, xsession::ProgramEnvironment(display));
  Window window = 0;
  xsession::WaitUntil([&] {
    const std::vector<Window> w = xsession::WindowsOfPid(dpy, stickpose.Pid());
    if (!w.empty()) window = w.front();
    return window != 0;
  }, xsession::kStartTimeout);
  if (window == 0) {
    std::cerr << "no window\n";
    return 1;
  }
  const Damage damage = XDamageCreate(dpy, window, XDamageReportNonEmpty);
  std::this_thread::sleep_for(2s);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 170, 20, &x, &y, &child);
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), x, y, CurrentTime);
  XSync(dpy, False);
  Damages(dpy, damageEvent, damage, 300ms);

  // Playback: the schedule starts at the first frame shown after Space.
  Key(dpy, XK_space, true);
  Key(dpy, XK_space, false);
  const std::vector<Clock::time_point> shown =
      Damages(dpy, damageEvent, damage, std::chrono::seconds(seconds));
  Key(dpy, XK_space, true);
  Key(dpy, XK_space, false);
  std::vector<double> intervals, lateness;
  const double period = 1000.0 / kRate;
  for (std::size_t k = 1; k < shown.size(); ++k) intervals.push_back(Ms(shown[k] - shown[k - 1]));
  for (std::size_t k = 0; k < shown.size(); ++k) lateness.push_back(Ms(shown[k] - shown[0]) - k * period);
  const auto late = std::count_if(lateness.begin(), lateness.end(), [&](double l) { return l > period; });
  std::vector<double> sorted = intervals;
  std::sort(sorted.begin(), sorted.end());
  const double mean = std::accumulate(intervals.begin(), intervals.end(), 0.0) / std::max<std::size_t>(1, intervals.size());
  double var = 0;
  for (double v : intervals) var += (v - mean) * (v - mean);
  const double sd = std::sqrt(var / std::max<std::size_t>(1, intervals.size()));
  const std::size_t expected = static_cast<std::size_t>(seconds * kRate);

  // Right held down: the server repeats it; every repeat is a frame to show.
  Damages(dpy, damageEvent, damage, 300ms);
  Key(dpy, XK_Home, true);
  Key(dpy, XK_Home, false);
  Damages(dpy, damageEvent, damage, 300ms);
  const auto held = Clock::now();
  Key(dpy, XK_Right, true);
  const std::vector<Clock::time_point> stepped = Damages(dpy, damageEvent, damage, 2s);
  Key(dpy, XK_Right, false);
  const double holdMs = Ms(Clock::now() - held);
  int delay = 0, rate = 0;
  XkbGetAutoRepeatRate(dpy, XkbUseCoreKbd, reinterpret_cast<unsigned*>(&delay),
                       reinterpret_cast<unsigned*>(&rate));
  const int repeats = rate > 0 ? 1 + static_cast<int>((holdMs - delay) / rate) : 1;

  std::ostringstream out;
  out << "| Item | Measured | Value | Target | Met |\n|---|---|---:|---:|---|\n";
  out << "| 29 | playback, 100 frames of 100 manikins at 24 a second: frames shown in " << seconds
      << " s | " << shown.size() << " of " << expected << " | every one | "
      << (shown.size() + 1 >= expected ? "yes" : "no") << " |\n";
  out << "| 29 | frames later than one period (41.7 ms) behind the clock's schedule | " << late
      << " |  0 | " << (late == 0 ? "yes" : "no") << " |\n";
  if (!sorted.empty()) {
    out << "| 29 | interval between frames: least / median / largest, standard deviation | "
        << Fixed(sorted.front(), 1) << " / " << Fixed(sorted[sorted.size() / 2], 1) << " / "
        << Fixed(sorted.back(), 1) << " ms, " << Fixed(sd, 2) << " ms | 41.7 ms |  |\n";
  }
  out << "| 29 | Right held 2 s at the server's repeat (" << delay << " ms delay, every " << rate
      << " ms): frames shown against key presses | " << stepped.size() << " / " << repeats
      << " | every one | " << (stepped.size() + 1 >= static_cast<std::size_t>(repeats) ? "yes" : "no")
      << " |\n";
  std::cout << out.str();
  if (!table.empty()) std::ofstream(table) << out.str();
  stickpose.Stop();
  XCloseDisplay(dpy);
  return 0;
}
