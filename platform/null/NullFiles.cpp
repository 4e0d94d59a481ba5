#include "NullFiles.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

template <class Answer>
Answer Next(std::deque<Answer>& answers, Answer cancelled) {
  if (answers.empty()) return cancelled;
  Answer a = std::move(answers.front());
  answers.pop_front();
  return a;
}

}  // namespace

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

TRestoreAnswer TNullFiles::AskRestore(TForm*, const std::string& question) {
  Asked.push_back({"restore", {}, question});
  return Next(RestoreAnswers, TRestoreAnswer::kLater);
}

bool TNullFiles::AskSaveOver(TForm*, const std::string& question) {
  Asked.push_back({"save over", {}, question});
  return Next(SaveOverAnswers, false);
}

const std::string* TNullFiles::Content(std::string_view path) const {
  const auto it = Entries.find(path);
  if (it == Entries.end() || it->second.Kind != TFileKind::kRegular) return nullptr;
  return &it->second.Bytes;
}

TFileAnswer TNullFiles::AskSavePath(TForm*, const TFileQuestion& question) {
  Asked.push_back({"save", question, {}});
  return Next(SaveAnswers, TFileAnswer{});
}

TFileAnswer TNullFiles::AskOpenPath(TForm*, const TFileQuestion& question) {
  Asked.push_back({"open", question, {}});
  return Next(OpenAnswers, TFileAnswer{});
}

TSaveChangesAnswer TNullFiles::AskSaveChanges(TForm*, const std::string& question) {
  Asked.push_back({"question", {}, question});
  return Next(SaveChangesAnswers, TSaveChangesAnswer::kCancel);
}

std::string TNullFiles::Write(const std::string& path, std::string_view bytes) {
  return Replace(path, TEntry{TFileKind::kRegular, std::string(bytes), nullptr});
}

std::string TNullFiles::WritePng(const std::string& path, TImage& picture) {
  return Replace(path, TEntry{TFileKind::kRegular, {}, &picture});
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
  if (read.Error.empty()) read.Bytes = it->second.Bytes;
  return read;
}
