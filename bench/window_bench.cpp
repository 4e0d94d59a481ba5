// The real window measured from outside, as a user meets it: stickpose and a trivial Qt window
// (trivial_window.cpp, built with the benchmarks) under one Xvfb of their own (the X session of
// tests/support/XSession.h), side by side. A button is held with XTest on a handle and the pointer
// moved along a path; the X server's Damage extension says when the window's pixels changed.
// Three handles, from the cheapest move to the costliest: the chain's first joint (one link and
// its five below turn, a few pixels each move), the manikin's torso (the whole upper body turns
// about the root) and the manikin's root (the whole figure moves, so most of the picture is
// drawn again). The trivial window does the same every move whatever the handle.
//
//   stickpose_window_bench --xvfb=PATH --program=PATH --trivial=PATH [--moves=N] [--rounds=R]
//                          [--handles=chain,torso,root] [--scene=FILE --figures=N] [--table=FILE]
//
// With --scene, stickpose opens that scene file instead of its start-up scene: one of N figures
// whose first is the start-up manikin (stickpose_crowd_scene writes them), and the rows say so and
// measure the median against a frame at 240 Hz.
//
// Input to pixels: for each move, the time from sending the XTest motion until the server reports
// the window damaged, the window idle before every move; median and 99th percentile over R rounds
// (7 unless told) of N moves (300 unless told) for each handle, the rounds alternating between the
// two windows. Frames per second: motion sent at 1 kHz and at 8 kHz for two seconds, and the
// damage reports counted.
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "XSession.h"

namespace {

using namespace std::chrono_literals;
using xsession::Child;
using xsession::Clock;

// One window under test: the program, its mapped top-level window (known by _NET_WM_PID) and a
// damage object on it.
struct Subject {
  std::string name;
  std::optional<Child> program;
  Window window = 0;
  int left = 0, top = 0;  // the window's place on the root
  Damage damage = 0;
};

bool FindWindow(Display* dpy, Subject& s) {
  const std::vector<Window> windows = xsession::WindowsOfPid(dpy, s.program->Pid());
  if (windows.empty()) return false;
  s.window = windows.front();
  Window child = 0;
  XTranslateCoordinates(dpy, s.window, DefaultRootWindow(dpy), 0, 0, &s.left, &s.top, &child);
  return true;
}

// Waits up to `timeout` for a damage report on `s`; answers whether one came. Other events are
// dropped.
bool AwaitDamage(Display* dpy, int damageEvent, const Subject& s, Clock::duration timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == damageEvent + XDamageNotify &&
          reinterpret_cast<XDamageNotifyEvent*>(&e)->damage == s.damage) {
        return true;
      }
    }
    const auto left = deadline - Clock::now();
    if (left <= 0s) return false;
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    poll(&p, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
  }
}

// Forgets reported damage and drops every event already queued.
void Rearm(Display* dpy, const Subject& s) {
  XDamageSubtract(dpy, s.damage, 0, 0);
  XSync(dpy, False);
  while (XPending(dpy) > 0) {
    XEvent e;
    XNextEvent(dpy, &e);
  }
}

using Path = std::vector<std::pair<int, int>>;

// Window positions of the pointer swinging a handle `radius` pixels out about (cx, cy), from
// `from` degrees (counterclockwise from pointing right) out to `to`, back through `from` to
// `from - (to - from)` when `both` and back again, in steps of two degrees; at whole pixels, no two
// in a row the same. It ends where it starts.
Path Swing(double cx, double cy, double radius, double from, double to, bool both) {
  std::vector<double> angles;
  const double reach = to - from;
  const int steps = static_cast<int>(std::lrint(std::fabs(reach) / 2));
  for (int k = 0; k <= steps; ++k) angles.push_back(from + reach * k / steps);
  for (int k = steps - 1; k >= 0; --k) angles.push_back(from + reach * k / steps);
  if (both) {
    for (int k = 1; k <= steps; ++k) angles.push_back(from - reach * k / steps);
    for (int k = steps - 1; k >= 0; --k) angles.push_back(from - reach * k / steps);
  }
  Path path;
  for (const double degrees : angles) {
    const double a = degrees * 3.14159265358979323846 / 180;
    const std::pair<int, int> p{static_cast<int>(std::lrint(cx + radius * std::cos(a))),
                                static_cast<int>(std::lrint(cy - radius * std::sin(a)))};
    if (path.empty() || path.back() != p) path.push_back(p);
  }
  if (path.size() > 1 && path.back() == path.front()) path.pop_back();
  return path;
}

// Window positions of the pointer carrying a handle at (cx, cy) round a figure of eight, 40 pixels
// across and 20 high, in 80 moves of about three pixels; it ends where it starts.
Path Loop(int cx, int cy) {
  Path path;
  for (int k = 0; k < 80; ++k) {
    const double t = 2 * 3.14159265358979323846 * k / 80;
    const std::pair<int, int> p{cx + static_cast<int>(std::lrint(20 * std::sin(t))),
                                cy + static_cast<int>(std::lrint(10 * std::sin(2 * t)))};
    if (path.empty() || path.back() != p) path.push_back(p);
  }
  return path;
}

// A handle of stickpose's start-up scene and the path the pointer takes it along.
struct Handle {
  const char* key;  // for --handles
  const char* name;
  Path path;
};

std::vector<Handle> Handles() {
  return {
      // The chain's root is at (10, 310), its first joint 53 pixels to the right.
      {"chain", "the chain's first joint", Swing(10, 310, 53, 0, 80, false)},
      // The manikin's root is at (170, 170), the top of its torso 89.6 pixels above.
      {"torso", "the manikin's torso", Swing(170, 170, 90, 90, 130, true)},
      {"root", "the manikin's root", Loop(170, 170)},
  };
}

void MoveTo(Display* dpy, const Subject& s, std::pair<int, int> p) {
  XTestFakeMotionEvent(dpy, -1, s.left + p.first, s.top + p.second, CurrentTime);
  XFlush(dpy);
}

void Button(Display* dpy, bool down) {
  XTestFakeButtonEvent(dpy, 1, down ? True : False, CurrentTime);
  XSync(dpy, False);
}

// Takes the handle where the path starts (in the trivial window, any point) and lets the window
// settle.
void Press(Display* dpy, const Subject& s, const Path& path) {
  MoveTo(dpy, s, path.front());
  std::this_thread::sleep_for(20ms);
  Button(dpy, true);
  std::this_thread::sleep_for(20ms);
}

void Release(Display* dpy) {
  Button(dpy, false);
  std::this_thread::sleep_for(20ms);
}

// `moves` moves along the path, one at a time, each timed from the motion to the damage; the
// window is given time to fall idle before each. The handle goes back to where the path starts.
void MeasureLatency(Display* dpy, int damageEvent, Subject& s, const Path& path, int moves,
                    std::vector<double>& latencies) {
  Press(dpy, s, path);
  for (int i = 1; i <= moves; ++i) {
    std::this_thread::sleep_for(2ms);
    Rearm(dpy, s);
    const auto t0 = Clock::now();
    MoveTo(dpy, s, path[static_cast<std::size_t>(i) % path.size()]);
    if (AwaitDamage(dpy, damageEvent, s, 1s)) {
      latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
  }
  // Back to the start of the path, where the next round takes the handle again.
  MoveTo(dpy, s, path.front());
  std::this_thread::sleep_for(20ms);
  Release(dpy);
}

// Frames per second the window paints while motion arrives `hz` times a second for `seconds`.
double MeasureFrames(Display* dpy, int damageEvent, Subject& s, const Path& path, double hz,
                     double seconds) {
  Press(dpy, s, path);
  Rearm(dpy, s);
  const auto period =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / hz));
  const auto start = Clock::now();
  const auto end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  long frames = 0;
  std::size_t k = 0;
  auto next = start;
  while (Clock::now() < end) {
    if (Clock::now() >= next) {
      k = (k + 1) % path.size();
      XTestFakeMotionEvent(dpy, -1, s.left + path[k].first, s.top + path[k].second, CurrentTime);
      XFlush(dpy);
      next += period;
    }
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == damageEvent + XDamageNotify &&
          reinterpret_cast<XDamageNotifyEvent*>(&e)->damage == s.damage) {
        ++frames;
        XDamageSubtract(dpy, s.damage, 0, 0);
        XFlush(dpy);
      }
    }
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  // The handle goes back to the start of the path for the next round.
  MoveTo(dpy, s, path.front());
  std::this_thread::sleep_for(50ms);
  Release(dpy);
  return frames / elapsed;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return NAN;
  const double at = p * static_cast<double>(v.size() - 1);
  const std::size_t lo = static_cast<std::size_t>(std::floor(at));
  const std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Option(int argc, char** argv, const std::string& name, const std::string& fallback) {
  const std::string prefix = "--" + name + "=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) return argv[i] + prefix.size();
  }
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string xvfb = Option(argc, argv, "xvfb", "");
  const std::string table = Option(argc, argv, "table", "");
  const int moves = std::stoi(Option(argc, argv, "moves", "300"));
  const int rounds = std::stoi(Option(argc, argv, "rounds", "7"));
  const std::string chosen = "," + Option(argc, argv, "handles", "chain,torso,root") + ",";
  const std::string scene = Option(argc, argv, "scene", "");
  const int figures = std::stoi(Option(argc, argv, "figures", "0"));
  Subject subjects[2];
  subjects[0].name = "stickpose";
  subjects[1].name = "trivial Qt window";
  const std::string programs[2] = {Option(argc, argv, "program", ""),
                                   Option(argc, argv, "trivial", "")};
  if (xvfb.empty() || programs[0].empty() || programs[1].empty() || moves < 1 || rounds < 1 ||
      scene.empty() != (figures == 0)) {
    std::cerr << "usage: stickpose_window_bench --xvfb=PATH --program=PATH --trivial=PATH"
                 " [--moves=N] [--rounds=R] [--handles=chain,torso,root]"
                 " [--scene=FILE --figures=N] [--table=FILE]\n";
    return 2;
  }

  std::optional<Child> server;
  const std::string display = xsession::StartXvfb(xvfb, server);
  Display* dpy = display.empty() ? nullptr : XOpenDisplay(display.c_str());
  if (dpy == nullptr) {
    std::cerr << "Xvfb did not start\n";
    return 1;
  }
  XSetErrorHandler(xsession::IgnoreXError);
  int ev = 0, err = 0, major = 0, minor = 0, damageEvent = 0, damageError = 0;
  if (!XTestQueryExtension(dpy, &ev, &err, &major, &minor) ||
      !XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
    std::cerr << "the X server lacks XTest or Damage\n";
    return 1;
  }
  for (int i = 0; i < 2; ++i) {
    Subject& s = subjects[i];
    std::vector<std::string> command{programs[i]};
    if (i == 0 && !scene.empty()) command.push_back(scene);
    s.program.emplace(command, xsession::ProgramEnvironment(display));
    xsession::WaitUntil([&] { return FindWindow(dpy, s); }, xsession::kStartTimeout);
    if (s.window == 0) {
      std::cerr << "no window of " << programs[i] << "\n";
      return 1;
    }
    s.damage = XDamageCreate(dpy, s.window, XDamageReportNonEmpty);
  }
  // Past start-up: fonts read, first pictures shown.
  std::this_thread::sleep_for(1s);

  std::vector<Handle> handles = Handles();
  std::erase_if(handles, [&](const Handle& h) {
    return chosen.find("," + std::string(h.key) + ",") == std::string::npos;
  });
  if (handles.empty()) {
    std::cerr << "no such handle: " << chosen << "\n";
    return 2;
  }
  // Without a button held the trivial window paints nothing: if the server reported damage then,
  // it would be the pointer's own drawing, and the latencies would time that instead.
  int stray = 0;
  for (int i = 0; i < 10; ++i) {
    const Path& path = handles.front().path;
    Rearm(dpy, subjects[1]);
    MoveTo(dpy, subjects[1], path[static_cast<std::size_t>(i) % path.size()]);
    stray += AwaitDamage(dpy, damageEvent, subjects[1], 50ms);
  }
  if (stray > 0) {
    std::cerr << "the server reports damage for pointer moves alone; latencies are not valid\n";
    return 1;
  }

  std::ostringstream out;
  out << "| Item | Measured | stickpose | trivial Qt window | Ratio | Target | Met |\n"
      << "|---|---|---:|---:|---:|---:|---|\n";
  bool complete = true;
  for (const Handle& handle : handles) {
    // The rounds alternate between the two windows, so that whatever else the machine does falls
    // on both alike; a first short round of each warms them up and is not counted.
    std::vector<double> latencies[2];
    for (int i = 0; i < 2; ++i) {
      MeasureLatency(dpy, damageEvent, subjects[i], handle.path, 40, latencies[i]);
      latencies[i].clear();
    }
    for (int r = 0; r < rounds; ++r) {
      for (int i = 0; i < 2; ++i) {
        MeasureLatency(dpy, damageEvent, subjects[i], handle.path, moves, latencies[i]);
      }
    }
    double fps[2][2] = {};
    const double rates[2] = {1000, 8000};
    for (int r = 0; r < 2; ++r) {
      for (int i = 0; i < 2; ++i) {
        fps[i][r] = MeasureFrames(dpy, damageEvent, subjects[i], handle.path, rates[r], 2);
      }
    }
    // A move that painted nothing within a second means the press missed the handle.
    for (const std::vector<double>& l : latencies) {
      complete = complete && l.size() == static_cast<std::size_t>(moves) * rounds;
    }
    const double med[2] = {Percentile(latencies[0], 0.5), Percentile(latencies[1], 0.5)};
    const double p99[2] = {Percentile(latencies[0], 0.99), Percentile(latencies[1], 0.99)};
    const double medRatio = med[0] / med[1];
    // In a scene of many figures the handle is that of its first, drawn under all the others, and
    // the move is to stay within a frame at 240 Hz; the trivial window's does what it always does.
    const bool crowd = figures != 0;
    const std::string name = crowd ? std::to_string(figures) +
                                         (figures == 1 ? " manikin" : " manikins") +
                                         ", the first one's " + handle.key
                                   : handle.name;
    const std::string item = crowd ? "20" : "13.3";
    const bool met = crowd ? med[0] <= 1000.0 / 240 : medRatio <= 1.15;
    out << "| " << item << " | " << name << ": input to pixels, median of " << latencies[0].size()
        << " and " << latencies[1].size() << " moves | " << Fixed(med[0], 3) << " ms | "
        << Fixed(med[1], 3) << " ms | " << Fixed(medRatio, 2) << "x | "
        << (crowd ? "<= 4.17 ms" : "<= 1.15x") << " | " << (met ? "yes" : "no") << " |\n";
    out << "| " << item << " | " << name << ": input to pixels, 99th percentile | "
        << Fixed(p99[0], 3) << " ms | " << Fixed(p99[1], 3) << " ms | " << Fixed(p99[0] / p99[1], 2)
        << "x |  |  |\n";
    for (int r = 0; r < 2; ++r) {
      out << "| " << item << " | " << name << ": frames painted per second, motion at "
          << Fixed(rates[r] / 1000, 0) << " kHz | " << Fixed(fps[0][r], 0) << " | "
          << Fixed(fps[1][r], 0) << " | " << Fixed(fps[0][r] / fps[1][r], 2) << "x |  |  |\n";
    }
  }
  std::cout << out.str();
  if (!complete) std::cerr << "some moves were not painted within a second\n";
  if (!table.empty()) {
    std::ofstream file(table);
    file << out.str();
    if (!file) return 1;
  }
  for (Subject& s : subjects) {
    XDamageDestroy(dpy, s.damage);
    s.program.reset();
  }
  XCloseDisplay(dpy);
  return complete ? 0 : 1;
}
