/*
 * Moves scenes between the window and the clipboard, and keeps a drop from cutting into a paste
 * under way. A paste reads and parses the text first, then either warns or hands the pose to the
 * scene file. pasting_ is set just during the reading, and a drop that comes then waits in
 * held_drop_ until the paste has been dealt with.
 */
#include "CopyPaste.h"

#include <utility>

#include "History.h"
#include "SceneFile.h"
#include "SceneWindow.h"

void CopyScene(TSceneWindow& form, TClipboard& clipboard) {
  std::string pose = PoseText(form.Figures);
  // The list's entries are built left to right, so the pose is copied into the first before it is
  // moved into the second.
  clipboard.Assign(form.Image1, {{std::string(kPoseMimeType), pose},
                                 {"text/plain", std::move(pose)},
                                 {"image/svg+xml", form.PictureSvg()}});
}

TPoseRead PastedPose(TClipboard& clipboard) {
  TClipboardRead read = clipboard.Read({kPoseMimeType, "text/plain"}, kMaxPoseTextBytes);
  TPoseRead refused;
  switch (read.Result) {
    case TClipboardRead::TResult::Read: {
      TPoseRead pose = ReadPose(read.Bytes);
      if (!pose.Error.empty()) {
        pose.Error = PoseRefusal(read.Bytes, pose.Error, "The clipboard holds text that is not a pose",
                                 "The pose on the clipboard cannot be pasted");
      }
      return pose;
    }
    case TClipboardRead::TResult::TooLong:
      refused.Error = "The clipboard holds text that is not a pose (it is too long)\n" +
                      TooLongForAPose(read.Size, kMaxPoseTextBytes, read.SizeAtLeast);
      break;
    case TClipboardRead::TResult::NoAnswer:
      refused.Error = "The program that holds the clipboard did not answer";
      break;
    case TClipboardRead::TResult::NotOffered:
      refused.Error = read.Picture ? "The clipboard holds a picture, not a pose"
                                   : "The clipboard holds nothing to paste";
      break;
  }
  return refused;
}

void TCopyPaste::Copy() { CopyScene(form_, Clipboard()); }

void TCopyPaste::Paste() {
  if (pasting_) return;
  // Declared outside the block so that the result outlives the guard, which clears pasting_ before
  // the warning or the scene file's work starts, and on an exception too.
  TPoseRead read;
  {
    // Reading may wait for another program, and the window goes on taking what is not input
    // meanwhile: a drop among it.
    struct Reading {
      bool& flag;
      explicit Reading(bool& f) : flag(f) { flag = true; }
      ~Reading() { flag = false; }
    } reading(pasting_);
    read = PastedPose(Clipboard());
  }
  if (!read.Error.empty()) {
    Application->ShowWarning(read.Error);
  } else {
    file_.TakePaste(std::move(read));
  }
  if (held_drop_) {
    const TDropData drop = std::move(*held_drop_);
    // Emptied before the drop is handled, so that the same drop cannot be delivered twice.
    held_drop_.reset();
    file_.DragDrop(nullptr, drop);
  }
}

void TCopyPaste::DragDrop(TObject* sender, const TDropData& data) {
  if (pasting_) {
    // There is one slot: a later drop during the same wait replaces the earlier one.
    held_drop_ = data;
    return;
  }
  file_.DragDrop(sender, data);
}
