#include "Recovery.h"

#include <charconv>
#include <cstdint>
#include <utility>

#include "History.h"
#include "PoseText.h"
#include "SceneFile.h"
#include "SceneWindow.h"

namespace {

constexpr std::string_view kFirstLine = "stickpose recovery 1\n";

// Reads a decimal number and the character after it, which must be `end`.
template <class Int>
bool ReadNumber(std::string_view& text, Int& value, char end) {
  const auto [p, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || p == text.data() + text.size() || *p != end) return false;
  text.remove_prefix(static_cast<std::size_t>(p - text.data()) + 1);
  return true;
}

bool ReadWord(std::string_view& text, std::string_view word) {
  if (text.substr(0, word.size()) != word) return false;
  text.remove_prefix(word.size());
  return true;
}

}  // namespace

std::string RecoveryText(const TRecoveryContent& c) {
  std::string text(kFirstLine);
  text += "file " + std::to_string(c.Path.size()) + "\n" + c.Path + "\n";
  const TFileIdentity& i = c.Identity;
  text += "identity " + std::to_string(i.Exists ? 1 : 0) + " " + std::to_string(i.Device) + " " +
          std::to_string(i.Inode) + " " + std::to_string(i.Size) + " " +
          std::to_string(i.ModifiedNs) + " " + std::to_string(c.Read ? 1 : 0) + "\n";
  text += c.Pose;
  return text;
}

std::optional<TRecoveryContent> ReadRecoveryText(std::string_view text) {
  TRecoveryContent c;
  std::size_t length = 0;
  if (!ReadWord(text, kFirstLine) || !ReadWord(text, "file ") || !ReadNumber(text, length, '\n') ||
      length >= text.size() || text[length] != '\n') {
    return std::nullopt;
  }
  c.Path = std::string(text.substr(0, length));
  text.remove_prefix(length + 1);
  int exists = 0, read = 0;
  TFileIdentity& i = c.Identity;
  if (!ReadWord(text, "identity ") || !ReadNumber(text, exists, ' ') ||
      !ReadNumber(text, i.Device, ' ') || !ReadNumber(text, i.Inode, ' ') ||
      !ReadNumber(text, i.Size, ' ') || !ReadNumber(text, i.ModifiedNs, ' ') ||
      !ReadNumber(text, read, '\n') || exists < 0 || exists > 1 || read < 0 || read > 1) {
    return std::nullopt;
  }
  i.Exists = exists == 1;
  c.Read = read == 1;
  c.Pose = std::string(text);
  return c;
}

TRecovery::TRecovery(TSceneWindow& form, TWindowHistory& history, TSceneFile& file)
    : form_(form), history_(history), file_(file) {}

TRecovery::~TRecovery() {
  // The application object may be going already; its backend outlives it.
  if (widgets_ != nullptr) widgets_->OnEnding({});
}

void TRecovery::Started() {
  started_ = true;
  widgets_ = &Application->WidgetSet();
  timer_ = Application->WidgetSet().StartTimer(kRecoveryDelay, true, [this] { Tick(); });
  Application->WidgetSet().OnEnding([this] { Keep(); });
  Application->WidgetSet().QueueCall([this] { Offer(); });
}

void TRecovery::Changed() { changed_ = true; }

void TRecovery::Tick() {
  // A drag changes the scene with every move, and the moves do not mark it: while a handle is
  // held, and once more after, every tick looks.
  const bool held = form_.Held();
  if (!changed_ && !held && !was_held_) return;
  changed_ = false;
  was_held_ = held;
  Keep();
}

void TRecovery::Keep() {
  if (!started_ || forgotten_) return;
  TRecoveryStore& store = Application->WidgetSet().Recovery();
  if (!file_.Changed()) {
    if (!written_.empty()) store.Remove();
    written_.clear();
    return;
  }
  TRecoveryContent content;
  if (const TFileTie* tie = history_.Tie()) {
    content.Path = tie->Path;
    content.Identity = tie->Identity;
    content.Read = tie->Read;
  }
  content.Pose = AnimationText(form_.Animation);
  std::string text = RecoveryText(content);
  if (text == written_) return;
  // A copy that could not be written is tried again at the next change; the work in the window
  // is untouched, and a box every second would keep the user from it.
  if (store.Write(text).empty()) written_ = std::move(text);
}

void TRecovery::Forget() {
  if (!started_) return;
  Application->WidgetSet().Recovery().Remove();
  written_.clear();
  forgotten_ = true;
}

void TRecovery::Offer() {
  TRecoveryStore& store = Application->WidgetSet().Recovery();
  const std::optional<TLeftCopy> left = store.TakeLeft();
  if (!left) return;
  const std::optional<TRecoveryContent> content = ReadRecoveryText(left->Bytes);
  TPoseRead read;
  if (content) read = ReadPose(content->Pose, kMaxAnimationFileBytes);
  if (!content || !read.Error.empty()) {
    // Nothing in it can be given back.
    store.RemoveLeft(*left);
    return;
  }
  switch (Files().AskRestore(&form_,
                             "Restore the scene that was not saved when stickpose last ended?")) {
    case TRestoreAnswer::kRestore: {
      // What was saved there is not known: the scene counts as changed until it is saved.
      TTie tie;
      if (!content->Path.empty()) {
        tie = history_.TieOf(content->Path, std::string(), content->Identity, content->Read);
      }
      const int rate = read.FrameRate;
      history_.Begin(FramesOf(std::move(read)), rate, std::move(tie));
      // This window's copy first, then the old one goes: the work is never in neither.
      Keep();
      if (!written_.empty() || !file_.Changed()) store.RemoveLeft(*left);
      break;
    }
    case TRestoreAnswer::kDiscard:
      store.RemoveLeft(*left);
      break;
    case TRestoreAnswer::kLater:
      break;
  }
}
