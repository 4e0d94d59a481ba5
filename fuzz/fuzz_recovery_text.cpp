// A recovery copy as the state folder holds it: whatever is there, a copy of an older program or
// one another program wrote. Reading it never crashes or reads out of bounds; what it accepts
// writes back to a copy that reads again to the same content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Recovery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<TRecoveryContent> read = ReadRecoveryText(text);
  if (!read) return 0;
  const std::optional<TRecoveryContent> again = ReadRecoveryText(RecoveryText(*read));
  if (!again || again->Path != read->Path || !(again->Identity == read->Identity) ||
      again->Read != read->Read || again->Pose != read->Pose) {
    std::abort();
  }
  return 0;
}
