#include "X11Clipboard.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include "Forms.h"
#include "X11Connection.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What the owner offers is checked for being still there this often while it is waited for, so
// that an owner that died is not waited for to the end.
constexpr auto kOwnerCheck = 100ms;
// A TARGETS answer longer than this many atoms is read no further; the formats a paste looks for
// come first in every program seen.
constexpr std::size_t kMaxTargets = 1024;
// Exit codes of the wait loop of our own; any other is the application's own exit.
constexpr int kTick = 0x5E1EC7;
constexpr int kWoken = 0x5E1EC8;

// Replies come from libxcb by malloc.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

enum AtomName {
  kClipboard,
  kTargets,
  kIncr,
  kAtom,
  kUtf8String,
  kTextPlainUtf8,
  kTextPlain,
  kString,
  kText,
  kCompoundText,
  kPasteProperty,
  kFixedAtoms
};
constexpr const char* kAtomNames[kFixedAtoms] = {
    "CLIPBOARD",  "TARGETS", "INCR", "ATOM",          "UTF8_STRING",     "text/plain;charset=utf-8",
    "text/plain", "STRING",  "TEXT", "COMPOUND_TEXT", "STICKPOSE_PASTE",
};
// Every name programs offer plain text under, the most exact first.
constexpr AtomName kTextTargets[] = {kUtf8String, kTextPlainUtf8, kTextPlain,
                                     kString,     kText,          kCompoundText};

// Interns every name with one round trip for all; XCB_NONE for a name the server refused.
std::vector<xcb_atom_t> Intern(xcb_connection_t* c, const std::vector<std::string_view>& names) {
  std::vector<xcb_intern_atom_cookie_t> cookies;
  cookies.reserve(names.size());
  for (std::string_view n : names) {
    cookies.push_back(xcb_intern_atom(c, 0, static_cast<std::uint16_t>(n.size()), n.data()));
  }
  std::vector<xcb_atom_t> atoms;
  atoms.reserve(names.size());
  for (xcb_intern_atom_cookie_t cookie : cookies) {
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    atoms.push_back(reply != nullptr ? reply->atom : XCB_NONE);
  }
  return atoms;
}

xcb_window_t SelectionOwner(xcb_connection_t* c, xcb_atom_t selection) {
  const ReplyPtr<xcb_get_selection_owner_reply_t> reply(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
  return reply != nullptr ? reply->owner : XCB_NONE;
}

// Latin-1, as STRING is, to UTF-8.
std::string Utf8FromLatin1(const std::string& latin1) {
  std::string utf8;
  utf8.reserve(latin1.size());
  for (const char ch : latin1) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      utf8 += ch;
    } else {
      utf8 += static_cast<char>(0xC0 | (b >> 6));
      utf8 += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return utf8;
}

// Whether the bytes are UTF-8 throughout.
bool IsUtf8(const std::string& bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    std::size_t more = 0;
    char32_t min = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      more = 1;
      min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      more = 2;
      min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      more = 3;
      min = 0x10000;
    } else {
      return false;
    }
    if (i + more >= bytes.size()) return false;
    char32_t c = b & (0x3F >> more);
    for (std::size_t k = 1; k <= more; ++k) {
      const auto n = static_cast<unsigned char>(bytes[i + k]);
      if ((n & 0xC0) != 0x80) return false;
      c = (c << 6) | (n & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

// The ASCII of a compound text: its escape sequences, which switch character sets, and every
// byte of another set left out.
std::string AsciiOfCompoundText(const std::string& text) {
  std::string ascii;
  ascii.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == 0x1B) {
      // ESC, its intermediate bytes (0x20 to 0x2F), and its final byte.
      while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xF0) == 0x20) ++i;
      ++i;
      continue;
    }
    if (b == 0x9B) continue;  // a control sequence introducer, as for direction
    if (b < 0x80) ascii += text[i];
  }
  return ascii;
}

// One read of a selection: a window of its own for the answers, which lives as long as this, and
// the events for it, seen before Qt sees them. A window per read means no late answer to an
// abandoned read can be taken for one to this. The user's input is held meanwhile (TInputHold).
class SelectionRead : public QAbstractNativeEventFilter {
 public:
  SelectionRead(xcb_connection_t* c, const char* selection, xcb_timestamp_t time,
                const std::vector<std::string_view>& formats, std::chrono::milliseconds wait)
      : c_(c),
        formats_(formats),
        time_(time),
        deadline_(Clock::now() + wait),
        window_(xcb_generate_id(c)) {
    std::vector<std::string_view> names(std::begin(kAtomNames), std::end(kAtomNames));
    names.push_back(selection);
    names.insert(names.end(), formats.begin(), formats.end());
    atoms_ = Intern(c_, names);
    selection_ = atoms_[kFixedAtoms];
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    qGuiApp->installNativeEventFilter(this);
  }
  SelectionRead(const SelectionRead&) = delete;
  SelectionRead& operator=(const SelectionRead&) = delete;
  ~SelectionRead() override {
    qGuiApp->removeNativeEventFilter(this);
    xcb_destroy_window(c_, window_);
    xcb_flush(c_);
  }

  // The clipboard's way: what the owner offers is asked for first (TARGETS).
  TClipboardRead ReadAsked(std::size_t maxBytes) {
    owner_ = SelectionOwner(c_, selection_);
    TClipboardRead read;
    if (owner_ == XCB_NONE) return read;

    std::string targetBytes;
    std::size_t targetSize = 0;
    xcb_atom_t type = XCB_NONE;
    switch (Convert(atoms_[kTargets], kMaxTargets * 4, targetBytes, targetSize, type)) {
      case Got::Bytes:
        break;
      case Got::Refused:
        return read;
      case Got::TooMuch:  // the first of them, then
        break;
      case Got::Nothing:
        read.Result = TClipboardRead::TResult::NoAnswer;
        return read;
    }
    std::vector<xcb_atom_t> targets(targetBytes.size() / 4);
    std::copy_n(targetBytes.data(), targets.size() * 4, reinterpret_cast<char*>(targets.data()));
    read = ReadFirst(targets, maxBytes);
    if (read.Result == TClipboardRead::TResult::NotOffered) read.Picture = OffersPicture(targets);
    return read;
  }

  // A drop's way: the source said what it offers when the drag came in; its leaving the
  // selection counts as no answer.
  TClipboardRead ReadOffered(const std::vector<xcb_atom_t>& offered, std::size_t maxBytes) {
    owner_ = SelectionOwner(c_, selection_);
    if (owner_ == XCB_NONE) {
      TClipboardRead read;
      read.Result = TClipboardRead::TResult::NoAnswer;
      return read;
    }
    return ReadFirst(offered, maxBytes);
  }

  // Qt sees these events too: when this program itself holds the clipboard, its answer in parts
  // goes by the same window's property events.
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F) {
      case XCB_SELECTION_NOTIFY: {
        const auto* e = static_cast<const xcb_selection_notify_event_t*>(message);
        if (e->requestor != window_) return false;
        notified_ = true;
        notifiedProperty_ = e->property;
        Wake();
        return false;
      }
      case XCB_PROPERTY_NOTIFY: {
        const auto* e = static_cast<const xcb_property_notify_event_t*>(message);
        if (e->window != window_) return false;
        if (e->atom == atoms_[kPasteProperty] && e->state == XCB_PROPERTY_NEW_VALUE) {
          ++newValues_;
          Wake();
        }
        return false;
      }
      default:
        return false;
    }
  }

 private:
  enum class Got { Bytes, TooMuch, Refused, Nothing };

  // The first of the formats among `offered`, read; text under the first name of plain text.
  TClipboardRead ReadFirst(const std::vector<xcb_atom_t>& offered, std::size_t maxBytes) {
    auto has = [&](xcb_atom_t a) {
      return a != XCB_NONE && std::find(offered.begin(), offered.end(), a) != offered.end();
    };
    TClipboardRead read;
    for (std::size_t f = 0; f < formats_.size(); ++f) {
      xcb_atom_t chosen = XCB_NONE;
      if (formats_[f] == "text/plain") {
        for (AtomName text : kTextTargets) {
          if (has(atoms_[text])) {
            chosen = atoms_[text];
            break;
          }
        }
      } else if (has(atoms_[kFixedAtoms + 1 + f])) {
        chosen = atoms_[kFixedAtoms + 1 + f];
      }
      if (chosen == XCB_NONE) continue;
      std::string bytes;
      std::size_t size = 0;
      xcb_atom_t type = XCB_NONE;
      switch (Convert(chosen, maxBytes, bytes, size, type)) {
        case Got::Bytes:
          read.Result = TClipboardRead::TResult::Read;
          read.Format = formats_[f];
          read.Bytes = formats_[f] == "text/plain" ? AsUtf8(chosen, type, std::move(bytes))
                                                   : std::move(bytes);
          break;
        case Got::TooMuch:
          read.Result = TClipboardRead::TResult::TooLong;
          read.Format = formats_[f];
          read.Size = size;
          read.SizeAtLeast = size_at_least_;
          break;
        case Got::Nothing:
          read.Result = TClipboardRead::TResult::NoAnswer;
          break;
        case Got::Refused:  // though it said it offers it: nothing to read, then
          break;
      }
      return read;
    }
    return read;
  }

  // Text asked for as `target` and sent as `type`, as UTF-8. TEXT lets the owner choose the
  // encoding, which the type then names.
  std::string AsUtf8(xcb_atom_t target, xcb_atom_t type, std::string bytes) const {
    const xcb_atom_t as = target == atoms_[kText] ? type : target;
    if (as == atoms_[kUtf8String] || as == atoms_[kTextPlainUtf8]) return bytes;
    if (as == atoms_[kString]) return Utf8FromLatin1(bytes);
    if (as == atoms_[kCompoundText]) return AsciiOfCompoundText(bytes);
    // text/plain names no encoding; UTF-8 is what most send, and Latin-1 reads anything else.
    return IsUtf8(bytes) ? bytes : Utf8FromLatin1(bytes);
  }

  // Asks the owner for the selection as `target` and takes in its answer, whole or in parts:
  // at most `maxBytes` of it into `bytes`, and when there is more, its first `maxBytes` or fewer
  // and `size` the most it is known to hold; `type` the type it was sent as.
  Got Convert(xcb_atom_t target, std::size_t maxBytes, std::string& bytes, std::size_t& size,
              xcb_atom_t& type) {
    // One byte more than may be kept tells a text at the bound from a longer one.
    const std::size_t want = maxBytes + (maxBytes < std::numeric_limits<std::size_t>::max());
    notified_ = false;
    xcb_convert_selection(c_, window_, selection_, target, atoms_[kPasteProperty], time_);
    xcb_flush(c_);
    if (!WaitFor([&] { return notified_; })) return Got::Nothing;
    if (notifiedProperty_ == XCB_NONE) return Got::Refused;

    // Anything written before this was the answer itself or an announcement of parts.
    int seen = newValues_;
    ReplyPtr<xcb_get_property_reply_t> reply = Take(want);
    if (reply == nullptr) return Got::Nothing;
    size_at_least_ = false;
    if (reply->type != atoms_[kIncr]) {
      type = reply->type;
      const auto n = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
      bytes.assign(static_cast<const char*>(xcb_get_property_value(reply.get())),
                   std::min(n, maxBytes));
      size = n + reply->bytes_after;
      return size > maxBytes ? Got::TooMuch : Got::Bytes;
    }

    // In parts: each is written once the last one is deleted, which Take does; an empty one ends.
    // The owner's announcement is only a lower bound, and the parts stop being read at the bound.
    size_at_least_ = true;
    std::size_t announced = 0;
    if (xcb_get_property_value_length(reply.get()) >= 4) {
      std::uint32_t lowerBound = 0;
      std::copy_n(static_cast<const char*>(xcb_get_property_value(reply.get())), 4,
                  reinterpret_cast<char*>(&lowerBound));
      announced = lowerBound;
    }
    bytes.clear();
    for (;;) {
      if (!WaitFor([&] { return newValues_ > seen; })) return Got::Nothing;
      seen = newValues_;
      reply = Take(want - bytes.size());
      if (reply == nullptr) return Got::Nothing;
      // A notice of no property at all is one of an earlier write read already.
      if (reply->type == XCB_NONE) continue;
      type = reply->type;
      const auto n = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
      if (n == 0 && reply->bytes_after == 0) return Got::Bytes;
      const std::size_t had = bytes.size();
      bytes.append(static_cast<const char*>(xcb_get_property_value(reply.get())),
                   std::min(n, maxBytes - had));
      if (had + n + reply->bytes_after > maxBytes) {
        size = std::max(announced, had + n + reply->bytes_after);
        return Got::TooMuch;
      }
    }
  }

  // The answer property, at most about `maxBytes` of it, deleted when read whole: a round trip to
  // the server, which always answers.
  ReplyPtr<xcb_get_property_reply_t> Take(std::size_t maxBytes) {
    const auto words =
        static_cast<std::uint32_t>(std::min<std::size_t>((maxBytes + 3) / 4, 1u << 30));
    return ReplyPtr<xcb_get_property_reply_t>(
        xcb_get_property_reply(c_,
                               xcb_get_property(c_, 1, window_, atoms_[kPasteProperty],
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, words),
                               nullptr));
  }

  // Whether any of the targets is an image type; their names are asked all at once.
  bool OffersPicture(const std::vector<xcb_atom_t>& targets) {
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    cookies.reserve(targets.size());
    for (xcb_atom_t t : targets) cookies.push_back(xcb_get_atom_name(c_, t));
    bool picture = false;
    for (xcb_get_atom_name_cookie_t cookie : cookies) {
      const ReplyPtr<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c_, cookie, nullptr));
      if (reply == nullptr) continue;
      const std::string_view name(
          xcb_get_atom_name_name(reply.get()),
          static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
      picture = picture || name.starts_with("image/");
    }
    return picture;
  }

  // Runs the event loop until done() holds, the user's input held for after the read; false when
  // the deadline passed first, the owner let go of the selection, or the application is ending.
  template <class Done>
  bool WaitFor(Done done) {
    while (!done()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
      if (left <= 0ms || ending_) return false;
      if (SelectionOwner(c_, selection_) != owner_) return false;
      QEventLoop loop;
      loop_ = &loop;
      QTimer::singleShot(std::min<std::chrono::milliseconds>(left, kOwnerCheck), Qt::PreciseTimer,
                         &loop, [&loop] { loop.exit(kTick); });
      const int code = loop.exec();
      loop_ = nullptr;
      // The application was told to exit: from now on every loop returns at once, and the one
      // that asked for the read is to end.
      if (code != kTick && code != kWoken) ending_ = true;
    }
    return true;
  }

  void Wake() {
    if (loop_ != nullptr) loop_->exit(kWoken);
  }

  TInputHold hold_;
  xcb_connection_t* c_;
  std::vector<std::string_view> formats_;
  xcb_timestamp_t time_;
  Clock::time_point deadline_;
  xcb_window_t window_;
  xcb_atom_t selection_ = XCB_NONE;
  xcb_window_t owner_ = XCB_NONE;
  std::vector<xcb_atom_t> atoms_;
  QEventLoop* loop_ = nullptr;
  bool ending_ = false;
  bool notified_ = false;
  bool size_at_least_ = false;  // of the last Convert that had too much: whether in parts
  xcb_atom_t notifiedProperty_ = XCB_NONE;
  int newValues_ = 0;
};

// What XDND tells about the drag over one of our windows: its source and what it offers, from
// its entry; the time of its drop. Qt handles the same messages after this has seen them, and its
// positions as proposals to copy.
class DropFollower : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    auto* e = static_cast<xcb_client_message_event_t*>(message);
    if (e->format != 32) return false;
    if (atoms_.empty()) {
      atoms_ = Intern(X11Connection(),
                      {"XdndEnter", "XdndDrop", "XdndLeave", "XdndPosition", "XdndActionCopy"});
    }
    std::uint32_t* data = e->data.data32;
    if (e->type == atoms_[3]) {
      // A drop only reads: whatever the source proposes, it is a copy, which every source must
      // support, so the source never deletes what it gave. Qt lets a window answer only with an
      // action the source proposed, so the proposal is made a copy before Qt sees it.
      data[4] = atoms_[4];
    } else if (e->type == atoms_[0]) {
      source_ = data[0];
      typeList_ = (data[1] & 1) != 0;
      types_.clear();
      for (int i = 2; i < 5; ++i) {
        if (data[i] != XCB_NONE) types_.push_back(data[i]);
      }
      dropped_ = false;
    } else if (e->type == atoms_[1] && data[0] == source_) {
      dropped_ = true;
      time_ = data[2];
    } else if (e->type == atoms_[2] && data[0] == source_) {
      source_ = XCB_NONE;
      dropped_ = false;
    }
    return false;
  }

  // The drop being handled: what its source offers (from its XdndTypeList when it has more than
  // three types, a round trip to the server) and its time; false when there is none.
  bool Drop(xcb_connection_t* c, std::vector<xcb_atom_t>& types, xcb_timestamp_t& time) {
    if (!dropped_ || source_ == XCB_NONE) return false;
    types = types_;
    time = time_;
    if (typeList_) {
      const std::vector<xcb_atom_t> list = Intern(c, {"XdndTypeList"});
      const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
          c, xcb_get_property(c, 0, source_, list[0], XCB_ATOM_ATOM, 0, kMaxTargets), nullptr));
      if (reply != nullptr && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        types.assign(atoms, atoms + xcb_get_property_value_length(reply.get()) / 4);
      }
    }
    return true;
  }

 private:
  std::vector<xcb_atom_t> atoms_;
  xcb_window_t source_ = XCB_NONE;
  bool typeList_ = false;
  std::vector<xcb_atom_t> types_;
  bool dropped_ = false;
  xcb_timestamp_t time_ = XCB_CURRENT_TIME;
};

DropFollower* dropFollower = nullptr;

}  // namespace

void FollowDropsOnX11() {
  if (dropFollower != nullptr || X11Connection() == nullptr) return;
  // Lives as long as the application, whose filter list holds it.
  dropFollower = new DropFollower;
  qGuiApp->installNativeEventFilter(dropFollower);
  QObject::connect(qGuiApp, &QObject::destroyed, [] {
    delete dropFollower;
    dropFollower = nullptr;
  });
}

std::optional<TClipboardRead> ReadX11Drop(const std::vector<std::string_view>& formats,
                                          std::size_t maxBytes, std::chrono::milliseconds wait) {
  xcb_connection_t* c = X11Connection();
  if (c == nullptr || dropFollower == nullptr) return std::nullopt;
  std::vector<xcb_atom_t> offered;
  xcb_timestamp_t time = XCB_CURRENT_TIME;
  if (!dropFollower->Drop(c, offered, time)) return std::nullopt;
  SelectionRead drop(c, "XdndSelection", time, formats, wait);
  return drop.ReadOffered(offered, maxBytes);
}

std::optional<TClipboardRead> ReadX11Clipboard(const std::vector<std::string_view>& formats,
                                               std::size_t maxBytes,
                                               std::chrono::milliseconds wait) {
  xcb_connection_t* c = X11Connection();
  if (c == nullptr) return std::nullopt;
  SelectionRead paste(c, "CLIPBOARD", XCB_CURRENT_TIME, formats, wait);
  return paste.ReadAsked(maxBytes);
}
