#include "SceneFile.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "Files.h"
#include "History.h"
#include "SceneWindow.h"
#include "WidgetSet.h"

namespace {

constexpr std::string_view kSceneExtension = "stickpose";

// The folder part of a path, without the '/' that ends it; "/" for a file at the root and empty
// for a bare name.
std::string_view FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// A name in a folder; a bare name for no folder, which the dialogs take as the current one.
std::string Joined(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // The root folder already ends in '/', so "/" and "a.png" give "/a.png", not "//a.png".
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

std::vector<TFileFilter> SceneFilters() {
  return {{"stickpose scene", std::string(kSceneExtension)}};
}

// The scene in a dropped text, or why there is none: the text that did not come, or was too
// long to be taken in, is explained in the words of a paste's.
TPoseRead DroppedPose(const TDropData& drop) {
  TPoseRead refused;
  switch (drop.TextRead) {
    case TDropData::TTextRead::Read: {
      TPoseRead pose = ReadPose(drop.Text);
      if (!pose.Error.empty()) {
        pose.Error = PoseRefusal(drop.Text, pose.Error, "The text dropped is not a pose",
                                 "The pose dropped cannot be taken");
      }
      return pose;
    }
    case TDropData::TTextRead::TooLong:
      refused.Error = "The text dropped is not a pose (it is too long)\n" +
                      TooLongForAPose(drop.TextSize, kMaxPoseTextBytes, drop.TextSizeAtLeast);
      break;
    case TDropData::TTextRead::NoAnswer:
      refused.Error = "The program the text was dragged from did not answer";
      break;
  }
  return refused;
}

}  // namespace

// The result is a view into the argument, so it must not outlive that string. A path ending in '/'
// gives an empty name.
std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

const std::string& TSceneFile::Path() const {
  static const std::string none;
  return history_.Tie() != nullptr ? history_.Tie()->Path : none;
}

bool TSceneFile::Save() {
  if (Path().empty()) return SaveAs();
  // Another program's write since the scene was read or written there is not lost unasked.
  const TFileTie& tie = *history_.Tie();
  const TFileIdentity now = Files().Identity(tie.Path);
  if (now.Exists && tie.Identity.Exists && now != tie.Identity &&
      !Files().AskSaveOver(&form_, std::string(FileNameOf(tie.Path)) +
                                       " changed on disk since it was " +
                                       (tie.Read ? "opened" : "last saved") + ". Save over it?")) {
    return false;
  }
  return WriteScene(tie.Path);
}

bool TSceneFile::SaveAs() {
  const std::string& path = Path();
  const std::string suggested =
      path.empty() ? Joined(Files().DocumentsFolder(), "Untitled.stickpose") : path;
  const TFileAnswer answer =
      Files().AskSavePath(&form_, {"Save the scene", suggested, SceneFilters()});
  if (answer.Path.empty()) return false;
  return WriteScene(answer.Path);
}

void TSceneFile::Open() {
  const std::string& path = Path();
  const std::string folder =
      path.empty() ? Files().DocumentsFolder() : std::string(FolderOf(path));
  const TFileAnswer answer = Files().AskOpenPath(
      &form_, {"Open a scene", folder, {SceneFilters().front(), {"All files", ""}}});
  if (!answer.Path.empty()) OpenFile(answer.Path);
}

bool TSceneFile::OpenFile(const std::string& path) {
  TPoseRead read = ReadScene(path);
  if (!read.Error.empty()) {
    Application->ShowWarning(read.Error);
    return false;
  }
  // Asked only once the file proved sound: a refused file changes nothing, so loses nothing.
  const int writes = writes_;
  const std::string opening = " before opening " + std::string(FileNameOf(path)) + "?";
  if (!MayLeave(Path().empty() ? "Save this scene" + opening
                               : "Save the changes to " + std::string(FileNameOf(Path())) +
                                     opening)) {
    return false;
  }
  // Read again after a save that the answer asked for: it may have written this very file.
  if (writes_ != writes) {
    read = ReadScene(path);
    if (!read.Error.empty()) {
      Application->ShowWarning(read.Error);
      return false;
    }
  }
  Take(path, read);
  return true;
}

void TSceneFile::OpenAtStartUp(const std::string& path) {
  TPoseRead read = ReadScene(path);
  if (!read.Error.empty()) {
    // Shown over the window with the built-in scene, not alone before it.
    Application->WidgetSet().QueueCall(
        [message = std::move(read.Error)] { Application->ShowWarning(message); });
    return;
  }
  Take(path, read);
  history_.Clear();
}

void TSceneFile::Started() { untitled_ = AnimationText(form_.Animation); }

bool TSceneFile::Changed() const {
  const TFileTie* tie = history_.Tie();
  return AnimationText(form_.Animation) != (tie != nullptr ? tie->Saved : untitled_);
}

void TSceneFile::CloseQuery(TObject*, bool& canClose) {
  canClose = MayLeave(Path().empty() ? std::string("Save this scene before closing?")
                                     : "Save the changes to " + std::string(FileNameOf(Path())) +
                                           " before closing?");
  if (canClose && OnLeft) OnLeft();
}

bool TSceneFile::MayLeave(const std::string& question) {
  if (!Changed()) return true;
  switch (Files().AskSaveChanges(&form_, question)) {
    case TSaveChangesAnswer::kSave:
      return Save();
    case TSaveChangesAnswer::kDiscard:
      return true;
    case TSaveChangesAnswer::kCancel:
      break;
  }
  return false;
}

void TSceneFile::DragDrop(TObject*, const TDropData& data) {
  if (form_.Held()) return;
  if (!data.Files.empty()) {
    OpenFile(data.Files.front());
  } else {
    TPoseRead read = DroppedPose(data);
    if (!read.Error.empty()) {
      Application->ShowWarning(read.Error);
      return;
    }
    TakePaste(std::move(read));
  }
  form_.Image1->RefreshCursor();
}

void TSceneFile::TakePaste(TPoseRead&& read) {
  TAnimation& animation = form_.Animation;
  if (read.Version < 3) {
    TScene scene = SceneOf(std::move(read.Figures));
    TakeIdsInPlace(scene, animation);
    history_.ReplaceScene(std::move(scene));
    return;
  }
  std::vector<TScene> frames = FramesOf(std::move(read));
  if (animation.Count() + frames.size() > kMaxFrames) {
    Application->ShowWarning(kAnimationFullMessage);
    return;
  }
  const std::size_t after = animation.Current() + 1;
  history_.ChangeFrames(after, 0, std::move(frames), after, animation.FrameRate());
}

TPoseRead TSceneFile::ReadScene(const std::string& path) {
  TPoseRead read;
  // Before the read: a write between the two then shows as a change, never the other way round.
  read_identity_ = Files().Identity(path);
  TFileRead file = Files().Read(path, kMaxAnimationFileBytes);
  const std::string name(FileNameOf(path));
  if (!file.Error.empty()) {
    read.Error = name + " could not be opened\n" + path + ": " + file.Error;
    return read;
  }
  read = ReadPose(file.Bytes, kMaxAnimationFileBytes);
  if (!read.Error.empty()) {
    read.Error = PoseRefusal(file.Bytes, read.Error, name + " is not a stickpose scene",
                             name + " holds a scene that cannot be opened");
    // The details name the file in full.
    read.Error.insert(read.Error.find('\n') + 1, path + ": ");
  }
  return read;
}

void TSceneFile::Take(const std::string& path, TPoseRead& read) {
  TAnimation& animation = form_.Animation;
  const int rate = read.FrameRate;
  std::vector<TScene> frames = FramesOf(std::move(read));
  // The animation read is what the file holds, to the last bit: its text is what was read, in the
  // program's own words.
  std::string text = AnimationText(frames, rate);
  // The file's one tie, which every step that took the scene to it shares.
  TTie tie = history_.TieOf(path, std::move(text), read_identity_, true);
  if (tie.get() == history_.Tie()) tie.reset();
  if (animation.Count() == 1 && frames.size() == 1 && rate == animation.FrameRate()) {
    // A scene for a scene, as before there were frames.
    history_.ReplaceScene(std::move(frames.front()), std::move(tie));
  } else {
    history_.ChangeFrames(0, animation.Count(), std::move(frames), 0, rate, std::move(tie));
  }
}

bool TSceneFile::WriteScene(const std::string& path) {
  std::string text = AnimationText(form_.Animation);
  if (const std::string why = Files().Write(path, text); !why.empty()) {
    Application->ShowWarning("The scene was not saved to " + std::string(FileNameOf(path)) +
                             "; save it elsewhere with Ctrl+Shift+S\n" + path + ": " + why);
    return false;
  }
  ++writes_;
  history_.Saved(path, std::move(text), Files().Identity(path));
  if (OnSaved) OnSaved();
  return true;
}
