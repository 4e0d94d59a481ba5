// Files and the dialogs that name them: everything the program writes or reads outside the
// clipboard goes through here, and only when the user asks. The backend (WidgetSet.h) provides it:
// platform/qt on the real file system and Qt's file dialogs, platform/null in memory with scripted
// answers and failures.
//
// A write replaces a file whole or leaves it exactly as it was. A read takes regular files only
// and never waits for a writer or a device. Either reports a failure as one phrase of words (the
// system's own, or one of the refusals below), never by an exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TForm;
class TImage;

/// One choice of a dialog's type list, "PNG image" and "png" for *.png.
struct TFileFilter {
  std::string Name;
  std::string Extension;  ///< without the dot
};

/// What a file dialog shows when it opens.
struct TFileQuestion {
  std::string Title;
  /// Where it opens: a folder, or a folder and a suggested name in it.
  std::string Path;
  /// The choices of type; none means any file.
  std::vector<TFileFilter> Filters;
  /// The index of the type chosen when the dialog opens.
  std::size_t Chosen = 0;
};

/// What the user chose in a file dialog.
struct TFileAnswer {
  std::string Path;        ///< empty when the dialog was cancelled
  std::size_t Filter = 0;  ///< index into the question's Filters of the type chosen last
};

/// The choices of an export that apply to the type chosen, as its dialog asks them.
struct TExportChoices {
  int Scale = 1;             ///< the size: 1 to 4 times the surface, drawn at that pixel ratio
  bool Transparent = false;  ///< no background instead of white
  bool AsksScale = true;     ///< whether the dialog offers sizes
  bool AsksTransparent = true;
  int Width = 340, Height = 340;  ///< the surface's size, for the sizes the dialog names
};

/// How many frames to put between two, and how they are timed, as Ctrl+T's dialog asks it.
struct TInbetweenChoices {
  int Count = 3;      ///< 1 to 100
  bool Ease = false;  ///< slow near both keys, rather than even
};

/// The three answers to "Save the changes ... before closing?".
enum class TSaveChangesAnswer { kSave, kDiscard, kCancel };

/// The answers to "Restore the scene that was not saved ...?": closing the box decides nothing.
enum class TRestoreAnswer { kRestore, kDiscard, kLater };

/// What a read gave: the whole file, or why not.
struct TFileRead {
  std::string Bytes;
  std::string Error;  ///< empty when Bytes is the file
};

/// What tells one state of a file from another: which file a name leads to (its device and inode),
/// its size and when it was last modified. Equal identities mean nobody wrote there in between.
struct TFileIdentity {
  bool Exists = false;
  std::uint64_t Device = 0, Inode = 0, Size = 0;
  std::int64_t ModifiedNs = 0;  ///< since the epoch
  bool operator==(const TFileIdentity&) const = default;
};

/// What a file name leads to, as far as a read or a write cares.
enum class TFileKind { kMissing, kRegular, kFolder, kFifo, kDevice, kOther };

/// Why a file of that kind and size is not read, or "" when it is: only regular files of at most
/// `maxBytes` bytes are.
std::string ReadRefusal(TFileKind kind, std::uint64_t size, std::size_t maxBytes);
/// Why a file of that kind is not replaced by a write, or "" when it may be (a regular file, or
/// none yet): renaming over a device or a FIFO would put a plain file in its place.
std::string WriteRefusal(TFileKind kind);

/// Receives a file's bytes in order as they are made, and may go back over what it wrote.
class TFileSink {
 public:
  virtual ~TFileSink() = default;
  /// Appends `bytes`; false once a write failed, whose reason WriteStreamed gives.
  virtual bool Append(std::string_view bytes) = 0;
  /// Replaces bytes already written from `offset` on; false on a failure, as Append.
  virtual bool Overwrite(std::uint64_t offset, std::string_view bytes) = 0;
};

/// The file system and its dialogs. Each dialog is a modal question (TModalQuestion, Forms.h)
/// while it is up.
class TFiles {
 public:
  virtual ~TFiles() = default;

  /// The user's folder for documents, or their home folder when there is none.
  virtual std::string DocumentsFolder() = 0;
  /// Asks where to save, in a modal save dialog over `owner` (or none), which itself asks before
  /// a chosen file is replaced.
  virtual TFileAnswer AskSavePath(TForm* owner, const TFileQuestion& question) = 0;
  /// Asks `question` (a file changed by someone else) in a modal box over `owner` (or none) with
  /// Save, which writes over it, and Cancel, the default; closing the box is Cancel.
  virtual bool AskSaveOver(TForm* owner, const std::string& question) = 0;
  /// Asks `question` in a modal box over `owner` (or none) with Restore (the default) and Discard;
  /// closing the box is kLater.
  virtual TRestoreAnswer AskRestore(TForm* owner, const std::string& question) = 0;
  /// Asks which existing file to open, in a modal open dialog over `owner` (or none).
  virtual TFileAnswer AskOpenPath(TForm* owner, const TFileQuestion& question) = 0;
  /// Asks `question` in a modal box over `owner` (or none) with Save (the default), Discard and
  /// Cancel; closing the box is Cancel.
  virtual TSaveChangesAnswer AskSaveChanges(TForm* owner, const std::string& question) = 0;

  /// Asks an export's choices in a modal dialog over `owner` (or none), starting from `choices`;
  /// false when it is cancelled, `choices` then as it was.
  virtual bool AskExportChoices(TForm* owner, TExportChoices& choices) = 0;

  /// Asks how many in-betweens and their timing in a modal dialog over `owner` (or none),
  /// starting from `choices`; false when it is cancelled, `choices` then as it was.
  virtual bool AskInbetweens(TForm* owner, TInbetweenChoices& choices) = 0;

  /// Replaces the file at `path` with `bytes`, atomically: the new content is written aside in the
  /// same folder, flushed, and renamed over the old, so a failure leaves the old file as it was.
  /// Returns "" when done, else why not.
  virtual std::string Write(const std::string& path, std::string_view bytes) = 0;
  /// Replaces the file at `path` with what `produce` writes into the sink it is given, atomically
  /// as Write does, the bytes going to the disk as they come, so that a file larger than memory
  /// can be written. `produce` returns "" when it is done, else why it stopped, and then the old
  /// file stays as it was. Returns "" when done, else why not.
  virtual std::string WriteStreamed(const std::string& path,
                                    const std::function<std::string(TFileSink&)>& produce) = 0;
  /// Makes the folder at `path` unless it is there; "" when done or there, else why not.
  virtual std::string MakeFolder(const std::string& path) = 0;
  /// Removes the file at `path`; "" when done, else why not.
  virtual std::string Remove(const std::string& path) = 0;
  /// Write, with the bitmap of `picture` as a PNG exactly as the clipboard offers it.
  virtual std::string WritePng(const std::string& path, TImage& picture) = 0;
  /// What the name leads to now; Exists false when nothing (or nothing that can be looked at).
  virtual TFileIdentity Identity(const std::string& path) = 0;
  /// The whole file at `path` if it is a regular file of at most `maxBytes` bytes.
  virtual TFileRead Read(const std::string& path, std::size_t maxBytes) = 0;
};

/// The files of the application object's backend.
TFiles& Files();
