#pragma once

#include "platform/ByteFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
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
  // Not empty when the write went ahead without a journal: the line saying so, and why.
  std::string unprotected;
};

// "0x10-0x1F, 0x30": the offsets as runs, at most 10, then "... and N more".
std::string offsetRanges(const std::set<std::int64_t>& offsets);

// Opens the file once and takes its write lock (another writer: refused); refuses before any
// write unless it is a regular file long enough for every offset that still holds the expected
// bytes; runs whileLocked (a backup), writes the rollback journal beside the file and syncs it
// and its folder, writes the bytes in order, flushes and syncs them to the device, removes the
// journal and syncs the folder, and only then lets the lock go. A failure part-way puts back the
// bytes already written. SIGINT, SIGTERM, SIGHUP and SIGQUIT wait until it is done.
// rereadAdvice ends the message of a file that changed since it was read: what to do then.
GuardedWriteResult writeGuarded(FileOpener& opener, const std::string& path,
                                const std::vector<GuardedByte>& bytes,
                                std::string_view rereadAdvice,
                                const std::function<void()>& whileLocked = {});

} // namespace vendrel
