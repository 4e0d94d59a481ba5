// The file system and the file dialogs of the backend with no display: files in memory, the
// dialogs answered from scripts, and failures of any write or read scripted by path. Tests put
// files there, say what each dialog answers, and read back what the program wrote and asked.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Files.h"

/// Files in memory, and dialogs that answer from scripts.
class TNullFiles : public TFiles {
 public:
  /// What a path leads to.
  struct TEntry {
    TFileKind Kind = TFileKind::kRegular;
    /// A regular file's content.
    std::string Bytes;
    /// When set, the file is that image's bitmap as a PNG (WritePng), and Bytes is empty.
    const TImage* Picture = nullptr;
    /// Its inode and modification time, new at every write or Put; its size is its bytes'.
    std::uint64_t Inode = 0;
    std::int64_t ModifiedNs = 0;
  };
  /// A dialog that was shown.
  struct TAsked {
    std::string Dialog;      ///< "save", "open", "question", "save over" or "restore"
    TFileQuestion Question;  ///< of a file dialog
    std::string Text;        ///< of the question
  };

  /// Everything that exists, by path; any other path leads to nothing.
  std::map<std::string, TEntry, std::less<>> Entries;
  /// Writes to these paths fail with these reasons (no permission, a read-only file system, the
  /// folder gone, ...) and change nothing.
  std::map<std::string, std::string, std::less<>> WriteFailures;
  /// Reads of these paths fail with these reasons.
  std::map<std::string, std::string, std::less<>> ReadFailures;
  /// What the disk has free: a write of more bytes fails as on a full disk and changes nothing.
  /// The new content is written aside before the old goes, so it must fit whole.
  std::uint64_t FreeBytes = std::numeric_limits<std::uint64_t>::max();
  /// What DocumentsFolder answers.
  std::string Documents = "/home/user/Documents";

  /// What the save and open dialogs answer, in order; a dialog with no answer left is cancelled.
  std::deque<TFileAnswer> SaveAnswers;
  std::deque<TFileAnswer> OpenAnswers;
  /// What the question about unsaved changes answers, in order; with none left it is cancelled.
  std::deque<TSaveChangesAnswer> SaveChangesAnswers;
  /// What the export's dialog of choices answers, in order: the choices, or none for a cancel;
  /// with none left it takes the choices it was shown.
  std::deque<std::optional<TExportChoices>> ExportAnswers;
  /// What Ctrl+T's dialog answers, in order, as ExportAnswers.
  std::deque<std::optional<TInbetweenChoices>> InbetweenAnswers;
  /// What the question about a file changed on disk answers (true: save over it); with none left
  /// it is cancelled.
  std::deque<bool> SaveOverAnswers;
  /// What the question about a recovery copy answers; with none left the box is closed (kLater).
  std::deque<TRestoreAnswer> RestoreAnswers;
  /// Every dialog shown, in order.
  std::vector<TAsked> Asked;
  /// Runs inside every dialog, once it is in Asked and before it answers, standing for what the
  /// user or the window system does while it is up (a close request, ...).
  std::function<void()> WhileAsking;
  /// Writes and reads tried, failed ones included.
  int Writes = 0;
  int Reads = 0;

  /// Puts a regular file there, as another program would: a new file in its place.
  void Put(const std::string& path, std::string bytes);
  /// Another program wrote `bytes` into the file there, in place: same inode, a new time.
  void Rewrite(const std::string& path, std::string bytes);
  /// The content of the regular file there, or nullptr when there is none.
  const std::string* Content(std::string_view path) const;

  std::string DocumentsFolder() override { return Documents; }
  TFileAnswer AskSavePath(TForm* owner, const TFileQuestion& question) override;
  TFileAnswer AskOpenPath(TForm* owner, const TFileQuestion& question) override;
  TSaveChangesAnswer AskSaveChanges(TForm* owner, const std::string& question) override;
  bool AskExportChoices(TForm* owner, TExportChoices& choices) override;
  bool AskInbetweens(TForm* owner, TInbetweenChoices& choices) override;
  bool AskSaveOver(TForm* owner, const std::string& question) override;
  TRestoreAnswer AskRestore(TForm* owner, const std::string& question) override;
  TFileIdentity Identity(const std::string& path) override;
  std::string Write(const std::string& path, std::string_view bytes) override;
  std::string WritePng(const std::string& path, TImage& picture) override;
  /// In memory as a whole, replacing the file only once `produce` is done; a scripted write
  /// failure or the free bytes running out stop it where it is.
  std::string WriteStreamed(const std::string& path,
                            const std::function<std::string(TFileSink&)>& produce) override;
  std::string MakeFolder(const std::string& path) override;
  std::string Remove(const std::string& path) override;
  TFileRead Read(const std::string& path, std::size_t maxBytes) override;

 private:
  std::string Replace(const std::string& path, TEntry entry);
  // Gives the entry a new inode and time, as a file written anew.
  void Renew(TEntry& entry);
  std::uint64_t inodes_ = 0;
};
