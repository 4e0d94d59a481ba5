#include "X11Keys.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Keyboard.h"
#include "X11Connection.h"

namespace {

struct TrackedKey {
  int VirtualKey;
  xcb_keysym_t Symbols[2];
};

// Key symbols from X11/keysymdef.h; both Shift and both Control keys count.
constexpr TrackedKey kTracked[] = {
    {VK_CAPITAL, {0xFFE5, 0xFFE5}},  // Caps_Lock
    {VK_SHIFT, {0xFFE1, 0xFFE2}},    // Shift_L, Shift_R
    {VK_CONTROL, {0xFFE3, 0xFFE4}},  // Control_L, Control_R
};
constexpr std::size_t kTrackedCount = std::size(kTracked);

// For each tracked key, the keycodes that produce it. Fixed-size, so a query allocates nothing.
std::array<std::bitset<256>, kTrackedCount> keycodes;
bool mappingLoaded = false;

void LoadMapping(xcb_connection_t* connection) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const std::uint8_t first = setup->min_keycode;
  const auto count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
  xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, first, count), nullptr);
  if (reply == nullptr) return;
  for (std::bitset<256>& codes : keycodes) codes.reset();
  const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply);
  const int perCode = reply->keysyms_per_keycode;
  for (int i = 0; i < count * perCode; ++i) {
    for (std::size_t k = 0; k < kTrackedCount; ++k) {
      for (xcb_keysym_t s : kTracked[k].Symbols) {
        if (symbols[i] == s) keycodes[k].set(static_cast<std::size_t>(first + i / perCode));
      }
    }
  }
  std::free(reply);
  mappingLoaded = true;
}

// Sees every X event before Qt does and writes down the time and base modifiers of the pointer
// events of the X Input extension, the ones Qt turns into mouse events, with whether the key in
// B's place was down then. Qt queues its events and delivers them a little later, after key
// events that came before them, so the keys are applied only when Qt delivers the mouse event of
// the same time (TakeHeldKeysOfX11Event).
//
// No modifier stands for the key in B's place. Its raw key events, which the server sends
// whichever window has the keyboard, are followed instead; the server sends them in order with
// the pointer events, so each pointer event is recorded with the key as it was at that moment.
class ModifierWatch : public QAbstractNativeEventFilter {
 public:
  std::uint8_t InputOpcode = 0;
  bool FollowsPlaceB = false;  // the raw key events are selected
  bool PlaceBDown = false;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (InputOpcode == 0 || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_ge_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_GE_GENERIC || event->extension != InputOpcode) {
      return false;
    }
    switch (event->event_type) {
      case XCB_INPUT_BUTTON_PRESS:
      case XCB_INPUT_BUTTON_RELEASE:
      case XCB_INPUT_MOTION: {
        const auto* pointer = static_cast<const xcb_input_button_press_event_t*>(message);
        Record(pointer->time, pointer->mods.base);
        break;
      }
      case XCB_INPUT_RAW_KEY_PRESS:
      case XCB_INPUT_RAW_KEY_RELEASE: {
        const auto* key = static_cast<const xcb_input_raw_key_press_event_t*>(message);
        // A repeat comes as another press, so the key counts as down until its release.
        if (UsLetterAt(key->detail) == 'B') {
          PlaceBDown = event->event_type == XCB_INPUT_RAW_KEY_PRESS;
        }
        return true;  // selected here, not by Qt
      }
      default:
        break;
    }
    return false;
  }

  struct Entry {
    xcb_timestamp_t Time;
    std::uint32_t Base;  // the base modifiers
    bool PlaceB;         // the key in B's place was down
  };

  // The newest recorded event of that time, or nullptr.
  const Entry* Find(xcb_timestamp_t time) const {
    for (std::size_t i = 0; i < count_; ++i) {
      const Entry& e = entries_[(next_ + entries_.size() - 1 - i) % entries_.size()];
      if (e.Time == time) return &e;
    }
    return nullptr;
  }

 private:
  void Record(xcb_timestamp_t time, std::uint32_t base) {
    entries_[next_] = Entry{time, base, PlaceBDown};
    next_ = (next_ + 1) % entries_.size();
    if (count_ < entries_.size()) ++count_;
  }

  // Far more than Qt ever has queued and not yet delivered.
  std::array<Entry, 256> entries_{};
  std::size_t next_ = 0;
  std::size_t count_ = 0;
};

ModifierWatch modifierWatch;

}  // namespace

void FollowHeldKeysOnX11() {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr || modifierWatch.InputOpcode != 0) return;
  static constexpr char kName[] = "XInputExtension";
  xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
      connection, xcb_query_extension(connection, std::strlen(kName), kName), nullptr);
  if (reply == nullptr) return;
  // Qt takes its mouse input from this extension, so it is there whenever Qt runs on X11.
  if (reply->present) modifierWatch.InputOpcode = reply->major_opcode;
  std::free(reply);
  if (modifierWatch.InputOpcode == 0) return;
  qGuiApp->installNativeEventFilter(&modifierWatch);
  // Raw events reach the clients that select them on a root window.
  struct {
    xcb_input_event_mask_t Head;
    std::uint32_t Bits;
  } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
         XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
  bool selected = true;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0;
       xcb_screen_next(&it)) {
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_input_xi_select_events_checked(connection, it.data->root, 1, &mask.Head));
    selected = selected && error == nullptr;
    std::free(error);
  }
  modifierWatch.FollowsPlaceB = selected;
}

void TakeHeldKeysOfX11Event(std::uint64_t timestamp) {
  if (modifierWatch.InputOpcode == 0) return;
  const ModifierWatch::Entry* e = modifierWatch.Find(static_cast<xcb_timestamp_t>(timestamp));
  if (e == nullptr) return;
  // Not Shift and Ctrl: Qt hands them over in the mouse event's modifiers, which the image control
  // takes for their held state right after this.
  SetKeyDown(VK_CAPITAL, (e->Base & XCB_MOD_MASK_LOCK) != 0);
  if (modifierWatch.FollowsPlaceB) SetKeyDown(VK_B_PLACE, e->PlaceB);
}

bool ReadHeldKeysFromServer(bool reloadMapping) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return false;
  if (reloadMapping || !mappingLoaded) LoadMapping(connection);
  xcb_query_keymap_reply_t* reply =
      xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
  if (reply == nullptr) return false;
  for (std::size_t k = 0; k < kTrackedCount; ++k) {
    bool down = false;
    for (std::size_t code = 0; code < 256 && !down; ++code) {
      down = keycodes[k].test(code) && (reply->keys[code / 8] & (1u << (code % 8))) != 0;
    }
    SetKeyDown(kTracked[k].VirtualKey, down);
  }
  bool placeB = false;
  for (unsigned code = 0; code < 256; ++code) {
    if (UsLetterAt(code) == 'B')
      placeB = placeB || (reply->keys[code / 8] & (1u << (code % 8))) != 0;
  }
  modifierWatch.PlaceBDown = placeB;
  SetKeyDown(VK_B_PLACE, placeB);
  std::free(reply);
  return true;
}
