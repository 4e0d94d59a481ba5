/*
 * Keeps files in a map by path and answers dialogs from queues, so that file work needs no disk
 * and no user. Write, WritePng and a finished WriteStreamed store through Replace, which applies
 * the scripted failures, the refusals by kind and the free space before it touches the map. Put
 * and Rewrite go round those checks and leave FreeBytes alone. A dialog marks itself modal,
 * records itself in Asked, runs WhileAsking and only then takes its answer.
 */
#include "NullFiles.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "Forms.h"
#include "NullForms.h"

namespace {

template <class Answer>
Answer Next(std::deque<Answer>& answers, Answer cancelled) {
  if (answers.empty()) return cancelled;
  Answer a = std::move(answers.front());
  answers.pop_front();
  return a;
}

}  // namespace

// One counter feeds both fields, so a later call gives a larger inode and a later time than any
// before it. The first call gives 1, which leaves 0 for an entry never renewed.
void TNullFiles::Renew(TEntry& entry) {
  entry.Inode = ++inodes_;
  entry.ModifiedNs = static_cast<std::int64_t>(inodes_);
}

void TNullFiles::Put(const std::string& path, std::string bytes) {
  TEntry entry{TFileKind::kRegular, std::move(bytes), nullptr};
  Renew(entry);
  Entries[path] = std::move(entry);
}

void TNullFiles::Rewrite(const std::string& path, std::string bytes) {
  TEntry& entry = Entries[path];
  const std::uint64_t inode = entry.Inode;
  Renew(entry);
  // An inode of 0 means operator[] has just made the entry, which then keeps its new one.
  // Otherwise the old inode comes back: a file Put with inode 1 and time 1, then rewritten, has
  // inode 1 and time 2.
  if (inode != 0) entry.Inode = inode;
  entry.Kind = TFileKind::kRegular;
  entry.Bytes = std::move(bytes);
  entry.Picture = nullptr;
}

TFileIdentity TNullFiles::Identity(const std::string& path) {
  TFileIdentity identity;
  const auto it = Entries.find(path);
  if (it == Entries.end()) return identity;
  identity.Exists = true;
  identity.Device = 1;
  identity.Inode = it->second.Inode;
  identity.Size = it->second.Bytes.size();
  identity.ModifiedNs = it->second.ModifiedNs;
  return identity;
}

TRestoreAnswer TNullFiles::AskRestore(TForm* owner, const std::string& question) {
  const TModalQuestion up;
  if (owner != nullptr) NullPeer(*owner).Covered();
  Asked.push_back({"restore", {}, question});
  if (WhileAsking) WhileAsking();
  // Taken after WhileAsking has run, so the hook can still queue the answer to the very dialog it
  // runs in.
  return Next(RestoreAnswers, TRestoreAnswer::kLater);
}

bool TNullFiles::AskSaveOver(TForm* owner, const std::string& question) {
  const TModalQuestion up;
  if (owner != nullptr) NullPeer(*owner).Covered();
  Asked.push_back({"save over", {}, question});
  if (WhileAsking) WhileAsking();
  return Next(SaveOverAnswers, false);
}

// The pointer leads into the map: it shows new content after a later write to the path and dangles
// once Remove has erased the entry. A file from WritePng gives an empty string, not nullptr.
const std::string* TNullFiles::Content(std::string_view path) const {
  const auto it = Entries.find(path);
  if (it == Entries.end() || it->second.Kind != TFileKind::kRegular) return nullptr;
  return &it->second.Bytes;
}

TFileAnswer TNullFiles::AskSavePath(TForm* owner, const TFileQuestion& question) {
  const TModalQuestion up;
  if (owner != nullptr) NullPeer(*owner).Covered();
  Asked.push_back({"save", question, {}});
  if (WhileAsking) WhileAsking();
  return Next(SaveAnswers, TFileAnswer{});
}

TFileAnswer TNullFiles::AskOpenPath(TForm* owner, const TFileQuestion& question) {
  const TModalQuestion up;
  if (owner != nullptr) NullPeer(*owner).Covered();
  Asked.push_back({"open", question, {}});
  if (WhileAsking) WhileAsking();
  return Next(OpenAnswers, TFileAnswer{});
}

TSaveChangesAnswer TNullFiles::AskSaveChanges(TForm* owner, const std::string& question) {
  const TModalQuestion up;
  if (owner != nullptr) NullPeer(*owner).Covered();
  Asked.push_back({"question", {}, question});
  if (WhileAsking) WhileAsking();
  return Next(SaveChangesAnswers, TSaveChangesAnswer::kCancel);
}

bool TNullFiles::AskExportChoices(TForm* owner, TExportChoices& choices) {
  const TModalQuestion up;
  if (owner != nullptr) NullPeer(*owner).Covered();
  Asked.push_back({"export", {}, {}});
  if (WhileAsking) WhileAsking();
  // An empty queue accepts the choices as shown, while an empty optional is the scripted cancel;
  // both leave `choices` untouched.
  if (ExportAnswers.empty()) return true;
  const std::optional<TExportChoices> answer = ExportAnswers.front();
  ExportAnswers.pop_front();
  if (!answer) return false;
  choices.Scale = answer->Scale;
  choices.Transparent = answer->Transparent;
  return true;
}

bool TNullFiles::AskInbetweens(TForm* owner, TInbetweenChoices& choices) {
  const TModalQuestion up;
  if (owner != nullptr) NullPeer(*owner).Covered();
  Asked.push_back({"inbetweens", {}, {}});
  if (WhileAsking) WhileAsking();
  if (InbetweenAnswers.empty()) return true;
  const std::optional<TInbetweenChoices> answer = InbetweenAnswers.front();
  InbetweenAnswers.pop_front();
  if (!answer) return false;
  choices = *answer;
  return true;
}

std::string TNullFiles::Write(const std::string& path, std::string_view bytes) {
  return Replace(path, TEntry{TFileKind::kRegular, std::string(bytes), nullptr});
}

// Keeps the image's address and no pixels, so the image must outlive any use of the entry's
// Picture. With Bytes empty, the file takes nothing from FreeBytes.
std::string TNullFiles::WritePng(const std::string& path, TImage& picture) {
  return Replace(path, TEntry{TFileKind::kRegular, {}, &picture});
}

namespace {

class TMemoryFileSink : public TFileSink {
 public:
  explicit TMemoryFileSink(std::uint64_t room) : room_(room) {}
  bool Append(std::string_view bytes) override {
    // Bytes never outgrows room_, so the subtraction cannot wrap, as adding two large sizes could.
    // One failure is final: ok_ stays false and later calls fail too.
    if (!ok_ || bytes.size() > room_ - Bytes.size()) return ok_ = false;
    Bytes.append(bytes);
    return true;
  }
  bool Overwrite(std::uint64_t offset, std::string_view bytes) override {
    // Overwriting must stay within what is already there: with 10 bytes held, 2 bytes at offset 8
    // fit and 3 do not. The length therefore never changes here.
    if (!ok_ || offset > Bytes.size() || bytes.size() > Bytes.size() - offset) return ok_ = false;
    Bytes.replace(offset, bytes.size(), bytes);
    return true;
  }
  bool Ok() const { return ok_; }
  std::string Bytes;

 private:
  std::uint64_t room_;
  bool ok_ = true;
};

}  // namespace

std::string TNullFiles::WriteStreamed(const std::string& path,
                                      const std::function<std::string(TFileSink&)>& produce) {
  // Checked before `produce` is called, so a scripted failure means that no content is made at
  // all.
  if (const auto failure = WriteFailures.find(path); failure != WriteFailures.end()) {
    ++Writes;
    return failure->second;
  }
  TMemoryFileSink sink(FreeBytes);
  std::string why = produce(sink);
  // The sink's failure comes before the producer's own message, so running out of room is reported
  // even when `produce` ignored it and returned an empty string.
  if (!sink.Ok()) return std::strerror(ENOSPC);
  if (!why.empty()) return why;
  return Replace(path, TEntry{TFileKind::kRegular, std::move(sink.Bytes), nullptr});
}

std::string TNullFiles::MakeFolder(const std::string& path) {
  const auto at = Entries.find(path);
  // What exists is looked at before the scripted failures: an existing folder counts as success
  // even when its path is listed in WriteFailures.
  if (at != Entries.end()) return at->second.Kind == TFileKind::kFolder ? "" : std::strerror(EEXIST);
  if (const auto failure = WriteFailures.find(path); failure != WriteFailures.end()) {
    return failure->second;
  }
  Entries[path] = TEntry{TFileKind::kFolder, {}, nullptr};
  return {};
}

std::string TNullFiles::Remove(const std::string& path) {
  const auto at = Entries.find(path);
  if (at == Entries.end()) return std::strerror(ENOENT);
  FreeBytes += at->second.Bytes.size();
  Entries.erase(at);
  return {};
}

std::string TNullFiles::Replace(const std::string& path, TEntry entry) {
  ++Writes;
  if (const auto failure = WriteFailures.find(path); failure != WriteFailures.end()) {
    return failure->second;
  }
  const auto old = Entries.find(path);
  const TFileKind kind = old == Entries.end() ? TFileKind::kMissing : old->second.Kind;
  if (std::string refusal = WriteRefusal(kind); !refusal.empty()) return refusal;
  const std::uint64_t size = entry.Bytes.size();
  // The old file's bytes are given back only after this test. With 100 free and an old file of 60,
  // a new one of 80 fits and leaves 80 free, but one of 120 is refused.
  if (size > FreeBytes) return std::strerror(ENOSPC);
  FreeBytes -= size;
  if (old != Entries.end()) FreeBytes += old->second.Bytes.size();
  Renew(entry);
  Entries[path] = std::move(entry);
  return {};
}

TFileRead TNullFiles::Read(const std::string& path, std::size_t maxBytes) {
  ++Reads;
  TFileRead read;
  if (const auto failure = ReadFailures.find(path); failure != ReadFailures.end()) {
    read.Error = failure->second;
    return read;
  }
  const auto it = Entries.find(path);
  const TFileKind kind = it == Entries.end() ? TFileKind::kMissing : it->second.Kind;
  const std::uint64_t size = it == Entries.end() ? 0 : it->second.Bytes.size();
  read.Error = ReadRefusal(kind, size, maxBytes);
  // `it` may be the end of the map, so this copy relies on ReadRefusal giving a reason for
  // kMissing.
  if (read.Error.empty()) read.Bytes = it->second.Bytes;
  return read;
}
