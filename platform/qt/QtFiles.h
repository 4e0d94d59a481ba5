// The file system and the file dialogs of the Qt backend. The dialogs are QFileDialog's static
// functions, which on a desktop with a portal are the desktop's own; writes go through
// AtomicWrite, reads through POSIX calls that never wait and look at what a name leads to before
// reading it. Both take the name's bytes as they are, whatever their encoding.
#pragma once

#include <string>
#include <string_view>

#include "Files.h"

/// Paths are the file system's bytes, as the command line gives them; dialogs need the running
/// QApplication, reads and writes do not.
class TQtFiles : public TFiles {
 public:
  std::string DocumentsFolder() override;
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
  std::string WriteStreamed(const std::string& path,
                            const std::function<std::string(TFileSink&)>& produce) override;
  std::string MakeFolder(const std::string& path) override;
  std::string Remove(const std::string& path) override;
  TFileRead Read(const std::string& path, std::size_t maxBytes) override;
};
