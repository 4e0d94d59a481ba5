/*
 * Words the reasons for turning down a read or a write by the kind and size of the file, with an
 * empty string for going ahead, and reaches the backend's files through the application object.
 */
#include "Files.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "Forms.h"
#include "WidgetSet.h"

std::string ReadRefusal(TFileKind kind, std::uint64_t size, std::size_t maxBytes) {
  switch (kind) {
    case TFileKind::kMissing:
      return std::strerror(ENOENT);
    case TFileKind::kRegular:
      break;
    case TFileKind::kFolder:
      return "it is a folder";
    case TFileKind::kFifo:
      return "it is a FIFO (a named pipe), not a file";
    case TFileKind::kDevice:
      return "it is a device, not a file";
    case TFileKind::kOther:
      return "it is not a regular file";
  }
  // The limit itself still passes: with maxBytes 100, a file of 100 bytes is read and one of 101
  // is refused.
  if (size > maxBytes) {
    return "it is " + std::to_string(size) + " bytes long; at most " + std::to_string(maxBytes) +
           " are read";
  }
  return {};
}

std::string WriteRefusal(TFileKind kind) {
  switch (kind) {
    case TFileKind::kMissing:
    case TFileKind::kRegular:
      return {};
    case TFileKind::kFolder:
      return "it is a folder";
    case TFileKind::kFifo:
    case TFileKind::kDevice:
    case TFileKind::kOther:
      break;
  }
  // ReadRefusal returns for these kinds before it looks at the size, so the two zeros play no
  // part.
  return ReadRefusal(kind, 0, 0);
}

TFiles& Files() {
  if (Application == nullptr) throw std::logic_error("files need the application object");
  return Application->WidgetSet().Files();
}
