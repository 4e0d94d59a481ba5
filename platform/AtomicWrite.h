// Replacing a file whole on a POSIX file system, with nothing but the system's calls: the new
// content goes into a hidden file beside the old one, is flushed to the disk and renamed over the
// old, so a failure or a crash at any moment leaves either the old file or the new one. Names are
// bytes throughout; a save goes to exactly the file the name leads to, whatever its encoding.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Files.h"

/// What marks the files a write puts aside: `.NAME` + this + six letters or digits, in the
/// folder of NAME (the name cut short where the whole would be too long for the file system).
inline constexpr std::string_view kAsideTag = ".stickpose-save-";

/// Replaces the file at `path` (or the file a symbolic link there leads to) with `bytes`,
/// keeping its permissions and, where allowed, its owner; a new file gets the permissions the
/// umask leaves. Refuses what is not a regular file (WriteRefusal) and a file it may not write.
/// First removes what earlier writes of that same file left aside when they were killed: files
/// named by kAsideTag for it, owned by this user, unchanged for a few seconds and held by no
/// running write. Returns "" when done, else why not, in the system's words.
std::string AtomicWrite(const std::string& path, std::string_view bytes);

/// AtomicWrite of what `produce` writes into the sink it is given, as it writes it, so that a file
/// larger than memory can be written; when `produce` returns why it stopped, the old file stays
/// and that is returned.
std::string AtomicWriteStreamed(const std::string& path,
                                const std::function<std::string(TFileSink&)>& produce);

/// The name a write of a file called `name` puts its content aside under, before its six random
/// characters: `.` + `name` (cut short to fit) + kAsideTag.
std::string AsidePrefix(std::string_view name);
