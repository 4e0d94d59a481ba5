// A program that takes the X clipboard and then behaves as the end-to-end tests ask: it offers
// text and answers well or badly. It says "ready" on stdout once it owns the clipboard, "asked T"
// for every request of target T, and "sent N" after every part of an incremental transfer, N the
// bytes sent so far.
//
//   clipboard_owner silent              answers nothing at all
//   clipboard_owner targets-only        says it offers text, then answers nothing more
//   clipboard_owner incr-stall          starts an incremental transfer, sends one part, stops
//   clipboard_owner incr-die            starts an incremental transfer, sends one part, exits
//   clipboard_owner incr-text FILE      sends the bytes of FILE incrementally, in small parts
//   clipboard_owner huge BYTES          sends BYTES bytes of 'x' incrementally, as long as asked
//   clipboard_owner text FILE [MS]      sends the bytes of FILE in one go, every answer MS late
//   clipboard_owner picture             offers only a PNG, and sends none
//   clipboard_owner only TARGET FILE [TYPE]
//                                       offers the bytes of FILE under TARGET alone, sent in one
//                                       go as TYPE (TARGET itself unless given)
//
// Built with Xlib alone, as other programs are; it links none of stickpose's code.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

enum class Mode { Silent, TargetsOnly, IncrStall, IncrDie, IncrText, Huge, Text, Picture, Only };

// Small parts for a text, so that even a short pose takes several; large ones for a huge text, as
// a program that offers much would use.
constexpr std::size_t kTextPart = 500;
constexpr std::size_t kHugePart = 256 * 1024;

struct Transfer {
  Window Requestor = 0;
  Atom Property = 0;
  std::size_t Sent = 0;
  bool Active = false;
};

int Usage() {
  std::fprintf(stderr,
               "usage: clipboard_owner silent|targets-only|incr-stall|incr-die\n"
               "       clipboard_owner incr-text FILE | huge BYTES | text FILE [MS] | picture\n"
               "       clipboard_owner only TARGET FILE [TYPE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string name = argv[1];
  Mode mode;
  std::string text;
  std::size_t hugeBytes = 0;
  long lateMs = 0;
  std::string onlyTarget, onlyType;
  if (name == "silent") {
    mode = Mode::Silent;
  } else if (name == "targets-only") {
    mode = Mode::TargetsOnly;
  } else if (name == "incr-stall") {
    mode = Mode::IncrStall;
  } else if (name == "incr-die") {
    mode = Mode::IncrDie;
  } else if ((name == "incr-text" && argc == 3) || (name == "text" && (argc == 3 || argc == 4))) {
    mode = name == "text" ? Mode::Text : Mode::IncrText;
    std::ifstream in(argv[2], std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (argc == 4) lateMs = std::strtol(argv[3], nullptr, 10);
  } else if (name == "only" && (argc == 4 || argc == 5)) {
    mode = Mode::Only;
    onlyTarget = argv[2];
    onlyType = argc == 5 ? argv[4] : argv[2];
    std::ifstream in(argv[3], std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else if (name == "picture") {
    mode = Mode::Picture;
  } else if (name == "huge" && argc == 3) {
    mode = Mode::Huge;
    hugeBytes = std::strtoull(argv[2], nullptr, 10);
  } else {
    return Usage();
  }
  const std::size_t total = mode == Mode::IncrText ? text.size()
                            : mode == Mode::Huge   ? hugeBytes
                                                   : 100000;
  const std::size_t part = mode == Mode::Huge ? kHugePart : kTextPart;
  const std::string filler(part, 'x');

  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "clipboard_owner: cannot open the display\n");
    return 1;
  }
  const Window self = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
  const Atom targets = XInternAtom(dpy, "TARGETS", False);
  const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  const Atom incr = XInternAtom(dpy, "INCR", False);
  const Atom png = XInternAtom(dpy, "image/png", False);
  const Atom only = mode == Mode::Only ? XInternAtom(dpy, onlyTarget.c_str(), False) : utf8;
  const Atom onlyAs = mode == Mode::Only ? XInternAtom(dpy, onlyType.c_str(), False) : utf8;
  XSetSelectionOwner(dpy, clipboard, self, CurrentTime);
  if (XGetSelectionOwner(dpy, clipboard) != self) {
    std::fprintf(stderr, "clipboard_owner: could not take the clipboard\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);

  Transfer transfer;
  for (;;) {
    XEvent e;
    XNextEvent(dpy, &e);
    if (e.type == SelectionClear) return 0;
    if (e.type == SelectionRequest) {
      const XSelectionRequestEvent& r = e.xselectionrequest;
      char* target = XGetAtomName(dpy, r.target);
      std::printf("asked %s\n", target != nullptr ? target : "?");
      std::fflush(stdout);
      XFree(target);
      if (mode == Mode::Silent || (mode == Mode::TargetsOnly && r.target != targets)) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(lateMs));
      XSelectionEvent reply{};
      reply.type = SelectionNotify;
      reply.requestor = r.requestor;
      reply.selection = r.selection;
      reply.target = r.target;
      reply.time = r.time;
      reply.property = r.property;
      if (r.target == targets) {
        const Atom offered[] = {targets, mode == Mode::Picture ? png : only};
        XChangeProperty(dpy, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 2);
      } else if (mode == Mode::Only) {
        if (r.target == only) {
          XChangeProperty(dpy, r.requestor, r.property, onlyAs, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
        } else {
          reply.property = None;
        }
      } else if (r.target == utf8 && mode == Mode::Text) {
        XChangeProperty(dpy, r.requestor, r.property, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
      } else if (r.target == utf8 && mode != Mode::Picture) {
        // The size announced is only a lower bound, as for any incremental transfer.
        const long size = static_cast<long>(std::min<std::size_t>(total, 0x7fffffff));
        XSelectInput(dpy, r.requestor, PropertyChangeMask);
        XChangeProperty(dpy, r.requestor, r.property, incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        transfer = {r.requestor, r.property, 0, true};
      } else {
        reply.property = None;
      }
      XSendEvent(dpy, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
      XFlush(dpy);
      continue;
    }
    // The requestor deleting the property asks for the next part.
    if (e.type == PropertyNotify && transfer.Active && e.xproperty.window == transfer.Requestor &&
        e.xproperty.atom == transfer.Property && e.xproperty.state == PropertyDelete) {
      const bool stalled = (mode == Mode::IncrStall || mode == Mode::IncrDie) && transfer.Sent > 0;
      if (stalled) {
        if (mode == Mode::IncrDie) {
          std::printf("dying\n");
          std::fflush(stdout);
          std::_Exit(0);  // no goodbye: the server destroys the window with the connection
        }
        continue;
      }
      const std::size_t n = std::min(part, total - transfer.Sent);
      const char* bytes = mode == Mode::IncrText ? text.data() + transfer.Sent : filler.data();
      XChangeProperty(dpy, transfer.Requestor, transfer.Property, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(bytes), static_cast<int>(n));
      transfer.Sent += n;
      // The empty part that ends the transfer has been written once nothing is left.
      if (n == 0) transfer.Active = false;
      XFlush(dpy);
      std::printf("sent %zu\n", transfer.Sent);
      std::fflush(stdout);
    }
  }
}
