#include "SceneFile.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "CopyPaste.h"
#include "Editing.h"
#include "Files.h"
#include "Unit1.h"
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

// The extension of a file's name, lower case and without the dot; empty when it has none.
std::string ExtensionOf(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// A file's name without its extension.
std::string_view StemOf(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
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

}  // namespace

TFileKey FileKeyOf(int key, TShiftState shift) {
  if (shift == ssCtrl) {
    switch (key) {
      case 'S':
        return TFileKey::kSave;
      case 'O':
        return TFileKey::kOpen;
      case 'E':
        return TFileKey::kExport;
      default:
        return TFileKey::kNone;
    }
  }
  if (shift == (ssCtrl | ssShift) && key == 'S') return TFileKey::kSaveAs;
  return TFileKey::kNone;
}

std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool TSceneFile::KeyDown(int key, TShiftState shift) {
  const TFileKey what = FileKeyOf(key, shift);
  if (what == TFileKey::kNone) return false;
  // A dialog would take the mouse from a drag that is not over yet.
  if (Held()) return true;
  switch (what) {
    case TFileKey::kSave:
      Save();
      break;
    case TFileKey::kSaveAs:
      SaveAs();
      break;
    case TFileKey::kOpen:
      Open();
      break;
    case TFileKey::kExport:
      Export();
      break;
    case TFileKey::kNone:
      break;
  }
  return true;
}

bool TSceneFile::Save() {
  if (path_.empty()) return SaveAs();
  return WriteScene(path_);
}

bool TSceneFile::SaveAs() {
  const std::string suggested =
      path_.empty() ? Joined(Files().DocumentsFolder(), "Untitled.stickpose") : path_;
  const TFileAnswer answer =
      Files().AskSavePath(&form_, {"Save the scene", suggested, SceneFilters()});
  if (answer.Path.empty()) return false;
  return WriteScene(answer.Path);
}

void TSceneFile::Open() {
  const std::string folder =
      path_.empty() ? Files().DocumentsFolder() : std::string(FolderOf(path_));
  const TFileAnswer answer = Files().AskOpenPath(
      &form_, {"Open a scene", folder, {SceneFilters().front(), {"All files", ""}}});
  if (!answer.Path.empty()) OpenFile(answer.Path);
}

void TSceneFile::Export() {
  const std::vector<TFileFilter> filters = {{"PNG image", "png"}, {"SVG drawing", "svg"}};
  const std::string suggested = path_.empty()
                                    ? Joined(Files().DocumentsFolder(), "Untitled.png")
                                    : Joined(FolderOf(path_), std::string(StemOf(path_)) + ".png");
  const TFileAnswer answer =
      Files().AskSavePath(&form_, {"Export the picture", suggested, filters});
  if (answer.Path.empty()) return;
  std::string extension = ExtensionOf(answer.Path);
  if (extension != "png" && extension != "svg") {
    extension = answer.Filter < filters.size() ? filters[answer.Filter].Extension : "png";
  }
  const std::string why = extension == "svg" ? Files().Write(answer.Path, ScenePicture(form_))
                                             : Files().WritePng(answer.Path, *form_.Image1);
  if (!why.empty()) Application->ShowWarning("Could not save " + answer.Path + ": " + why);
}

bool TSceneFile::OpenFile(const std::string& path) {
  TPoseRead read = ReadScene(path);
  if (!read.Error.empty()) {
    Application->ShowWarning(read.Error);
    return false;
  }
  // Asked only once the file proved sound: a refused file changes nothing, so loses nothing.
  if (!MayLeave("Save the changes to " + std::string(FileNameOf(path_)) + " before opening " +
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
  editing_.History().Clear();
  opens_.clear();
}

bool TSceneFile::Changed() const { return !path_.empty() && PoseText(form_.Figures) != saved_; }

void TSceneFile::StepPutBack(std::uint64_t serial, bool undone) {
  for (const TOpenStep& open : opens_) {
    if (open.serial != serial) continue;
    const TTie& tie = undone ? open.before : open.after;
    path_ = tie.path;
    saved_ = tie.saved;
    return;
  }
}

void TSceneFile::CloseQuery(TObject*, bool& canClose) {
  canClose = MayLeave("Save the changes to " + std::string(FileNameOf(path_)) + " before closing?");
}

bool TSceneFile::MayLeave(const std::string& question) {
  if (!Changed()) return true;
  switch (Files().AskSaveChanges(&form_, question)) {
    case TSaveChangesAnswer::kSave:
      return WriteScene(path_);
    case TSaveChangesAnswer::kDiscard:
      return true;
    case TSaveChangesAnswer::kCancel:
      break;
  }
  return false;
}

void TSceneFile::DragDrop(TObject*, const TDropData& data) {
  if (Held()) return;
  if (!data.Files.empty()) {
    OpenFile(data.Files.front());
  } else {
    TPoseRead read = DroppedPose(data);
    if (!read.Error.empty()) {
      Application->ShowWarning(read.Error);
      return;
    }
    editing_.ReplaceScene(std::move(read.Figures));
  }
  form_.Image1->RefreshCursor();
}

TPoseRead TSceneFile::ReadScene(const std::string& path) const {
  TPoseRead read;
  TFileRead file = Files().Read(path, kMaxPoseTextBytes);
  if (!file.Error.empty()) {
    read.Error = "Could not open " + path + ": " + file.Error;
    return read;
  }
  read = ReadPose(file.Bytes);
  if (!read.Error.empty()) read.Error = path + ": " + read.Error;
  return read;
}

void TSceneFile::Take(const std::string& path, TPoseRead& read) {
  const TSceneHistory& history = editing_.History().History();
  const std::uint64_t last = history.LastRecorded();
  TTie before{path_, saved_};
  editing_.ReplaceScene(std::move(read.Figures));
  path_ = path;
  saved_ = PoseText(form_.Figures);
  // A file that holds the scene as it was makes no step, and its tie then stays whatever undo
  // does.
  if (history.LastRecorded() == last) return;
  std::erase_if(opens_, [&](const TOpenStep& open) { return !history.Holds(open.serial); });
  opens_.push_back({history.LastRecorded(), std::move(before), {path_, saved_}});
}

bool TSceneFile::WriteScene(const std::string& path) {
  std::string text = PoseText(form_.Figures);
  if (const std::string why = Files().Write(path, text); !why.empty()) {
    Application->ShowWarning("Could not save " + path + ": " + why);
    return false;
  }
  path_ = path;
  saved_ = std::move(text);
  return true;
}

bool TSceneFile::Held() const { return form_.Grip != GripNone; }
