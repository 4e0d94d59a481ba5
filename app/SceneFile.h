// Keeping the scene in a file: Ctrl+S saves it, Ctrl+Shift+S saves it under a name asked for,
// Ctrl+O opens one, Ctrl+E exports the picture as PNG or SVG; a file named on the command line or
// dropped onto the window opens as Ctrl+O would. A file holds the scene's pose text, and is read
// with the same checks as a paste. Nothing is read or written but on the user's command.
//
// A scene saved or opened is tied to that file: Ctrl+S writes it again without asking, and
// closing the window with changes since then asks whether to save them. A scene is changed when
// its pose text differs from the text last saved or opened, so undoing back to that state counts
// as unchanged whatever the history did in between.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Files.h"
#include "Forms.h"
#include "PoseText.h"

class TSceneWindow;
class TWindowHistory;

/// The part of a path after its last '/': the file's name.
std::string_view FileNameOf(std::string_view path);

/// The window's tie to a file, and the commands that save, open and export.
class TSceneFile {
 public:
  /// `form` and `history` must outlive this; the form binds its close query and its drops to
  /// CloseQuery and DragDrop. The tie to a file is the history's, which gives it back with undo.
  TSceneFile(TSceneWindow& form, TWindowHistory& history) : form_(form), history_(history) {}
  TSceneFile(const TSceneFile&) = delete;
  TSceneFile& operator=(const TSceneFile&) = delete;

  /// Writes the scene to its file, asking where first when it has none. A failure is shown in a
  /// warning box that names the file and the reason, and keeps the scene and its tie as they were.
  /// Returns whether the scene was written.
  bool Save();
  /// Save, always asking where, the tied file suggested.
  bool SaveAs();
  /// Asks for a scene file and opens it.
  void Open();
  /// Makes the scene in that file the window's, as one step of undo, tied to the file. A file that
  /// cannot be read or holds no sound pose is refused in a warning box and changes nothing.
  bool OpenFile(const std::string& path);
  /// OpenFile for a file named when the program starts, before the window is shown: the scene it
  /// holds is where the history begins, and a refusal is shown once the window is.
  void OpenAtStartUp(const std::string& path);

  /// The window's start-up scene is built: a scene tied to no file is changed when it differs
  /// from that one.
  void Started();
  /// The file the scene is tied to; empty when none.
  const std::string& Path() const;
  /// Whether the scene differs from what was last saved to or opened from its file, or, tied to
  /// none, from the scene at start-up.
  bool Changed() const;

  /// Called after every save that wrote the scene, and once the window may close (unchanged,
  /// saved or its changes discarded): what was unsaved is no longer.
  std::function<void()> OnSaved;
  std::function<void()> OnLeft;

  /// The form's close query: unchanged, the window closes at once; else the user chooses to save
  /// (closing only once that worked), to discard the changes or to stay.
  void CloseQuery(TObject* sender, bool& canClose);
  /// The form's drops: a file opens as Ctrl+O would, text is taken as a paste. Nothing while a
  /// handle is held.
  void DragDrop(TObject* sender, const TDropData& data);
  /// Takes a sound pose pasted or dropped, as one step: a scene replaces the current frame's, an
  /// animation's frames go in after the current frame, the first of them shown.
  void TakePaste(TPoseRead&& read);

 private:
  // The poses in the file for the window's figures, or the message that says why there are none.
  TPoseRead ReadScene(const std::string& path);
  // The scene read becomes the window's, tied to its file.
  void Take(const std::string& path, TPoseRead& read);
  bool WriteScene(const std::string& path);

  // Whether the scene may give way to another (a file opened, the window closed): unchanged, or
  // the user saved it or chose to discard the changes. `question` names the file and what is
  // about to happen.
  bool MayLeave(const std::string& question);

  TSceneWindow& form_;
  TWindowHistory& history_;
  std::string untitled_;          // the pose text of the scene at start-up
  TFileIdentity read_identity_;  // the file ReadScene read last, as it was then
  int writes_ = 0;               // scenes written so far
};
