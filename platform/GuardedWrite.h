#pragma once

#include "platform/ByteFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel {

// One byte of a save: where it goes, what the records shown say the file holds there now
// (nothing when that byte was never read), and the new value.
struct GuardedByte {
  std::int64_t offset;
  std::optional<std::uint8_t> expected;
  std::uint8_t value;
};

struct GuardedWriteResult {
  enum class Outcome {
    Written, // every byte is in the file and on the device
    Refused, // nothing was written; detail says why
    Failed,  // a write or the flush failed; detail says so and what the file holds now
  };
  Outcome outcome = Outcome::Refused;
  std::string detail;
  // Written, but something after the writes went wrong (detail says what): the size changed,
  // or the close failed.
  bool warned = false;
  // Whether the file is known to hold the new bytes, so that a next save may expect them.
  bool holdsNewBytes = false;
  // Why closing the file failed after a failed write, which the message does not mention.
  std::string closeFailure;
};

// Opens the file once; refuses before any write unless it is a regular file long enough for
// every offset that still holds the expected bytes; writes the bytes in order, flushes and
// syncs them to the device; a failure part-way puts back the bytes already written.
// rereadAdvice ends the message of a file that changed since it was read: what to do then.
GuardedWriteResult writeGuarded(FileOpener& opener, const std::string& path,
                                const std::vector<GuardedByte>& bytes,
                                std::string_view rereadAdvice);

} // namespace vendrel
