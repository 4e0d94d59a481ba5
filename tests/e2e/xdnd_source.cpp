// A drag source of the end-to-end tests: another program that drags text onto a window by the
// drag-and-drop protocol (XDND) and then behaves as the tests ask. It speaks to the target window
// directly, as a source does once the pointer is over it, without moving the pointer.
//
//   xdnd_source WINDOW X Y MODE [ARG] [--types T1,T2,...] [--move] [--entries N] [--no-drop]
//
// WINDOW is the target's top-level window (a number, as xwininfo gives it), X Y the point on the
// root where the drag is. It enters and leaves N times (each time an entry and one position), then
// enters and drops, unless --no-drop. MODE says how it answers the target's request for the data:
//
//   text FILE     sends the bytes of FILE in one go
//   huge BYTES    sends BYTES bytes of 'x' in parts (INCR), as long as asked
//   silent        answers nothing
//   vanish        exits 300 ms after the request, without answering
//
// It offers the types of --types (text/plain;charset=utf-8,UTF8_STRING,text/plain unless given;
// more than three go in XdndTypeList) and proposes XdndActionCopy, or XdndActionMove with --move.
// Its output, one line each: "ready"; "status ACCEPTED ACTION MS" for each answer to a position,
// MS the milliseconds from the entry; "no status" when none came within 20 s; "asked TARGET" for
// each request of the data; "sent N" after each part; "finished ACCEPTED ACTION MS" when the
// target says it is done, MS from the drop; "no finish" when it did not say so within 20 s.
//
// Built with Xlib alone, as other programs are; it links none of stickpose's code.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t kPart = 256 * 1024;
constexpr auto kAnswerWait = 20s;
constexpr long kVersion = 5;

enum class Mode { Text, Huge, Silent, Vanish };

struct Transfer {
  Window Requestor = 0;
  Atom Property = 0;
  Atom Type = 0;
  std::size_t Sent = 0;
  bool Active = false;
};

int Usage() {
  std::fprintf(stderr,
               "usage: xdnd_source WINDOW X Y text FILE|huge BYTES|silent|vanish\n"
               "       [--types T1,T2,...] [--move] [--entries N] [--no-drop]\n");
  return 2;
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

long Ms(Clock::duration d) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

class Source {
 public:
  Source(Display* dpy, Window target, int x, int y, Mode mode, std::string text,
         std::size_t hugeBytes, const std::vector<std::string>& types, bool move)
      : dpy_(dpy),
        target_(target),
        x_(x),
        y_(y),
        mode_(mode),
        text_(std::move(text)),
        huge_(hugeBytes),
        filler_(kPart, 'x') {
    self_ = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(dpy, self_, PropertyChangeMask);
    for (const std::string& t : types) types_.push_back(XInternAtom(dpy, t.c_str(), False));
    selection_ = XInternAtom(dpy, "XdndSelection", False);
    action_ = XInternAtom(dpy, move ? "XdndActionMove" : "XdndActionCopy", False);
    incr_ = XInternAtom(dpy, "INCR", False);
    if (types_.size() > 3) {
      XChangeProperty(dpy, self_, XInternAtom(dpy, "XdndTypeList", False), XA_ATOM, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(types_.data()),
                      static_cast<int>(types_.size()));
    }
    time_ = ServerTime();
    XSetSelectionOwner(dpy, selection_, self_, time_);
  }

  // Enters, sends one position and waits for the answer to it.
  void Enter() {
    const auto start = Clock::now();
    long data[5] = {static_cast<long>(self_), (kVersion << 24) | (types_.size() > 3 ? 1 : 0), 0, 0,
                    0};
    for (std::size_t i = 0; i < 3 && i < types_.size(); ++i) {
      data[2 + i] = static_cast<long>(types_[i]);
    }
    Send("XdndEnter", data);
    const long position[5] = {static_cast<long>(self_), 0, (x_ << 16) | y_,
                              static_cast<long>(time_), static_cast<long>(action_)};
    Send("XdndPosition", position);
    XEvent e;
    if (WaitFor("XdndStatus", e)) {
      Say("status " + std::to_string(e.xclient.data.l[1] & 1) + " " +
          Name(static_cast<Atom>(e.xclient.data.l[4])) + " " +
          std::to_string(Ms(Clock::now() - start)));
    } else {
      Say("no status");
    }
  }

  void Leave() {
    const long data[5] = {static_cast<long>(self_), 0, 0, 0, 0};
    Send("XdndLeave", data);
    XFlush(dpy_);
  }

  void Drop() {
    const auto start = Clock::now();
    const long data[5] = {static_cast<long>(self_), 0, static_cast<long>(time_), 0, 0};
    Send("XdndDrop", data);
    XEvent e;
    if (WaitFor("XdndFinished", e)) {
      Say("finished " + std::to_string(e.xclient.data.l[1] & 1) + " " +
          Name(static_cast<Atom>(e.xclient.data.l[2])) + " " +
          std::to_string(Ms(Clock::now() - start)));
    } else {
      Say("no finish");
    }
  }

  // Goes on answering requests for the data until the target is done with it or `limit` passed.
  void Serve(Clock::duration limit) {
    XEvent e;
    WaitFor(nullptr, e, limit);
  }

 private:
  void Send(const char* type, const long (&data)[5]) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target_;
    e.xclient.message_type = XInternAtom(dpy_, type, False);
    e.xclient.format = 32;
    std::copy(std::begin(data), std::end(data), e.xclient.data.l);
    XSendEvent(dpy_, target_, False, NoEventMask, &e);
    XFlush(dpy_);
  }

  std::string Name(Atom a) {
    if (a == 0) return "None";
    char* name = XGetAtomName(dpy_, a);
    std::string s = name != nullptr ? name : "?";
    if (name != nullptr) XFree(name);
    return s;
  }

  // A timestamp of the server's, from a change of a property of our own.
  Time ServerTime() {
    const Atom stamp = XInternAtom(dpy_, "XDND_SOURCE_TIME", False);
    XChangeProperty(dpy_, self_, stamp, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(""), 0);
    for (;;) {
      XEvent e;
      XWindowEvent(dpy_, self_, PropertyChangeMask, &e);
      if (e.xproperty.atom == stamp) return e.xproperty.time;
    }
  }

  // Handles events, answering requests for the data, until a client message of that type comes
  // (into `got`) or the wait is over; a null type waits for the whole time.
  bool WaitFor(const char* type, XEvent& got, Clock::duration limit = kAnswerWait) {
    const Atom wanted = type != nullptr ? XInternAtom(dpy_, type, False) : 0;
    const auto deadline = Clock::now() + limit;
    for (;;) {
      while (XPending(dpy_) > 0) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (e.type == ClientMessage && wanted != 0 && e.xclient.message_type == wanted) {
          got = e;
          return true;
        }
        Handle(e);
      }
      const auto left = deadline - Clock::now();
      if (left <= 0s) return false;
      pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(std::min<long>(Ms(left) + 1, 100)));
    }
  }

  void Handle(const XEvent& e) {
    if (e.type == SelectionRequest) {
      const XSelectionRequestEvent& r = e.xselectionrequest;
      Say("asked " + Name(r.target));
      if (mode_ == Mode::Silent) return;
      if (mode_ == Mode::Vanish) {
        std::this_thread::sleep_for(300ms);
        Say("vanishing");
        std::_Exit(0);  // no goodbye: the server destroys the window with the connection
      }
      XSelectionEvent reply{};
      reply.type = SelectionNotify;
      reply.requestor = r.requestor;
      reply.selection = r.selection;
      reply.target = r.target;
      reply.time = r.time;
      reply.property = r.property;
      if (!std::count(types_.begin(), types_.end(), r.target)) {
        reply.property = None;
      } else if (mode_ == Mode::Text) {
        XChangeProperty(dpy_, r.requestor, r.property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text_.data()),
                        static_cast<int>(text_.size()));
      } else {
        const long size = static_cast<long>(std::min<std::size_t>(huge_, 0x7fffffff));
        XSelectInput(dpy_, r.requestor, PropertyChangeMask);
        XChangeProperty(dpy_, r.requestor, r.property, incr_, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        transfer_ = {r.requestor, r.property, r.target, 0, true};
      }
      XSendEvent(dpy_, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
      XFlush(dpy_);
      return;
    }
    // The requestor deleting the property asks for the next part.
    if (e.type == PropertyNotify && transfer_.Active && e.xproperty.window == transfer_.Requestor &&
        e.xproperty.atom == transfer_.Property && e.xproperty.state == PropertyDelete) {
      const std::size_t n = std::min(kPart, huge_ - transfer_.Sent);
      XChangeProperty(dpy_, transfer_.Requestor, transfer_.Property, transfer_.Type, 8,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(filler_.data()),
                      static_cast<int>(n));
      transfer_.Sent += n;
      if (n == 0) transfer_.Active = false;
      XFlush(dpy_);
      Say("sent " + std::to_string(transfer_.Sent));
    }
  }

  Display* dpy_;
  Window target_;
  Window self_ = 0;
  int x_, y_;
  Mode mode_;
  std::string text_;
  std::size_t huge_;
  std::string filler_;
  std::vector<Atom> types_;
  Atom selection_ = 0, action_ = 0, incr_ = 0;
  Time time_ = CurrentTime;
  Transfer transfer_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage();
  const Window target = std::strtoul(argv[1], nullptr, 0);
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  const std::string name = argv[4];
  int next = 5;
  Mode mode;
  std::string text;
  std::size_t hugeBytes = 0;
  if (name == "text" && argc > 5) {
    mode = Mode::Text;
    std::ifstream in(argv[next++], std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else if (name == "huge" && argc > 5) {
    mode = Mode::Huge;
    hugeBytes = std::strtoull(argv[next++], nullptr, 10);
  } else if (name == "silent") {
    mode = Mode::Silent;
  } else if (name == "vanish") {
    mode = Mode::Vanish;
  } else {
    return Usage();
  }
  std::vector<std::string> types = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};
  bool move = false, drop = true;
  int entries = 0;
  for (; next < argc; ++next) {
    const std::string option = argv[next];
    if (option == "--types" && next + 1 < argc) {
      types.clear();
      std::istringstream list(argv[++next]);
      for (std::string t; std::getline(list, t, ',');) types.push_back(t);
    } else if (option == "--move") {
      move = true;
    } else if (option == "--entries" && next + 1 < argc) {
      entries = std::atoi(argv[++next]);
    } else if (option == "--no-drop") {
      drop = false;
    } else {
      return Usage();
    }
  }

  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "xdnd_source: cannot open the display\n");
    return 1;
  }
  Source source(dpy, target, x, y, mode, std::move(text), hugeBytes, types, move);
  Say("ready");
  for (int i = 0; i < entries; ++i) {
    source.Enter();
    source.Leave();
  }
  if (drop) {
    source.Enter();
    source.Drop();
  }
  // A target that is not done with the data at the drop's end may still ask for it.
  source.Serve(2s);
  return 0;
}
