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
    case TDropData::TTextRead::Read:
      return ReadPose(drop.Text);
    case TDropData::TTextRead::TooLong:
      refused.Error = TooLongForAPose(drop.TextSize);
      break;
    case TDropData::TTextRead::NoAnswer:
      refused.Error = "The program the text was dragged from did not answer";
      break;
  }
  return refused;
}

}  // namespace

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
  return WriteScene(Path());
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
  if (!MayLeave("Save the changes to " + std::string(FileNameOf(Path())) + " before opening " +
                std::string(FileNameOf(path)) + "?")) {
    return false;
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

bool TSceneFile::Changed() const {
  const TFileTie* tie = history_.Tie();
  return tie != nullptr && AnimationText(form_.Animation) != tie->Saved;
}

void TSceneFile::CloseQuery(TObject*, bool& canClose) {
  canClose = MayLeave("Save the changes to " + std::string(FileNameOf(Path())) + " before closing?");
}

bool TSceneFile::MayLeave(const std::string& question) {
  if (!Changed()) return true;
  switch (Files().AskSaveChanges(&form_, question)) {
    case TSaveChangesAnswer::kSave:
      return WriteScene(Path());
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

TPoseRead TSceneFile::ReadScene(const std::string& path) const {
  TPoseRead read;
  TFileRead file = Files().Read(path, kMaxAnimationFileBytes);
  if (!file.Error.empty()) {
    read.Error = "Could not open " + path + ": " + file.Error;
    return read;
  }
  read = ReadPose(file.Bytes, kMaxAnimationFileBytes);
  if (!read.Error.empty()) read.Error = path + ": " + read.Error;
  return read;
}

void TSceneFile::Take(const std::string& path, TPoseRead& read) {
  TAnimation& animation = form_.Animation;
  const int rate = read.FrameRate;
  std::vector<TScene> frames = FramesOf(std::move(read));
  // The animation read is what the file holds, to the last bit: its text is what was read, in the
  // program's own words.
  std::string text = AnimationText(frames, rate);
  const TFileTie* now = history_.Tie();
  const bool same = now != nullptr && now->Path == path;
  TTie tie = same ? TTie{} : std::make_shared<TFileTie>(TFileTie{path, std::move(text)});
  // The same file again keeps its tie, which every step that took the scene to it shares.
  if (same) history_.Saved(path, std::move(text));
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
    Application->ShowWarning("Could not save " + path + ": " + why);
    return false;
  }
  history_.Saved(path, std::move(text));
  return true;
}
