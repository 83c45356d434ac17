#include "platform/GuardedWrite.h"

#include "platform/HeldSignals.h"
#include "platform/SaveJournal.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

namespace vendrel {

namespace {

using Outcome = GuardedWriteResult::Outcome;

std::string hex(std::int64_t offset) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(offset));
  return text;
}

// rereadAdvice is given only where reading again can help: a file that is gone or is no
// longer a regular file cannot be read again at all.
std::string changedOnDisk(const std::string& how, std::string_view rereadAdvice = {}) {
  std::string reason = "the ROM changed on disk since the species was read (" + how + ")";
  if (!rereadAdvice.empty())
    reason += "; " + std::string(rereadAdvice);
  return reason;
}

GuardedWriteResult refused(std::string reason) {
  return {Outcome::Refused, std::move(reason), false, false, "", ""};
}

// Puts back the old bytes at the offsets a failed save wrote; returns the offsets that still
// hold new bytes, with the first error met doing so. When the device does not confirm the
// bytes put back, every changed offset is returned and unsure is set.
std::set<std::int64_t> restore(ByteFile& file, const std::vector<std::int64_t>& reached,
                               const std::map<std::int64_t, std::uint8_t>& original,
                               const std::map<std::int64_t, std::uint8_t>& newValue,
                               std::string& error, bool& unsure) {
  std::set<std::int64_t> changed;
  for (const std::int64_t offset : reached) {
    if (newValue.at(offset) != original.at(offset))
      changed.insert(offset);
  }
  std::set<std::int64_t> left;
  for (const std::int64_t offset : changed) {
    try {
      file.writeByte(offset, original.at(offset));
    } catch (const FileError& failure) {
      if (error.empty())
        error = failure.reason();
      left.insert(offset);
    }
  }
  try {
    file.flush();
    file.sync();
  } catch (const FileError& failure) {
    // The bytes put back may not have reached the device either.
    if (error.empty())
      error = failure.reason();
    unsure = true;
    return changed;
  }
  return left;
}

std::string folderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

// The journal of the bytes that change, written and synced with its folder; its path, or
// nothing with why set when none can be made. An earlier save's journal still there is a
// refusal (refusal set), since the ROM may hold half of that save.
std::optional<std::string> writeJournal(FileOpener& opener, ByteFile& file, const std::string& path,
                                        std::int64_t size, const std::vector<JournalEntry>& entries,
                                        std::string& why, std::string& refusal) {
  const std::string journalPath = journalPathFor(path);
  std::unique_ptr<ByteFile> journal;
  try {
    journal = opener.createNew(journalPath);
  } catch (const FileError& failure) {
    if (failure.errorNumber() == EEXIST)
      refusal = "the journal \"" + journalPath +
                "\" of an interrupted save lies beside it; load the ROM again (or run "
                "vendrel-cli recover) to undo that save first";
    else
      why = "its journal \"" + journalPath + "\" cannot be made: " + failure.reason();
    return std::nullopt;
  }
  try {
    const std::vector<std::uint8_t> bytes = encodeJournal({size, file.identity(), entries});
    journal->writeBlock(0, bytes.data(), bytes.size());
    journal->flush();
    journal->sync();
    journal->close();
    opener.syncFolder(folderOf(journalPath));
  } catch (const FileError& failure) {
    why = "its journal \"" + journalPath + "\" cannot be written (" + failure.step() + ": " +
          failure.reason() + ")";
    journal.reset();
    try {
      opener.removeFile(journalPath);
    } catch (const FileError&) {
      // An incomplete journal left over is removed by the next load; the save wrote nothing yet.
    }
    return std::nullopt;
  }
  return journalPath;
}

// Removes the journal once the ROM is synced; the reason when it or its folder sync failed.
std::string removeJournal(FileOpener& opener, const std::string& journalPath) {
  try {
    opener.removeFile(journalPath);
    opener.syncFolder(folderOf(journalPath));
  } catch (const FileError& failure) {
    return failure.reason();
  }
  return "";
}

// Each write that changes a byte from what the file held before it: old and new value.
std::vector<JournalEntry> changesOf(const std::vector<GuardedByte>& bytes,
                                    const std::map<std::int64_t, std::uint8_t>& original) {
  std::vector<JournalEntry> entries;
  std::set<std::pair<std::int64_t, std::uint8_t>> seen;
  for (const GuardedByte& byte : bytes) {
    const std::uint8_t before = original.at(byte.offset);
    if (byte.value != before && seen.insert({byte.offset, byte.value}).second)
      entries.push_back({byte.offset, before, byte.value});
  }
  return entries;
}

} // namespace

std::string offsetRanges(const std::set<std::int64_t>& offsets) {
  constexpr std::size_t shown = 10;
  std::vector<std::pair<std::int64_t, std::int64_t>> runs;
  for (const std::int64_t offset : offsets) {
    if (!runs.empty() && runs.back().second + 1 == offset)
      runs.back().second = offset;
    else
      runs.emplace_back(offset, offset);
  }
  std::string list;
  for (std::size_t k = 0; k < runs.size() && k < shown; ++k) {
    if (k != 0)
      list.append(", ");
    list.append(hex(runs[k].first));
    if (runs[k].second != runs[k].first)
      list.append("-").append(hex(runs[k].second));
  }
  if (runs.size() > shown)
    list += " ... and " + std::to_string(runs.size() - shown) + " more";
  return list;
}

GuardedWriteResult writeGuarded(FileOpener& opener, const std::string& path,
                                const std::vector<GuardedByte>& bytes,
                                std::string_view rereadAdvice,
                                const std::function<void()>& whileLocked) {
  // Held from before the open to after the close, so that they act on a finished file.
  const HeldSignals held;
  std::unique_ptr<ByteFile> file;
  try {
    file = opener.openForWriting(path);
  } catch (const FileError& failure) {
    if (failure.errorNumber() == ENOENT)
      return refused(changedOnDisk("the file is gone"));
    return refused("the file cannot be opened for writing (" + failure.reason() +
                   "; it may be read-only or locked)");
  }

  std::map<std::int64_t, std::uint8_t> original;
  std::map<std::int64_t, std::uint8_t> newValue;
  std::int64_t sizeBefore = 0;
  try {
    if (!file->isRegularFile())
      return refused(changedOnDisk("it is no longer a regular file"));
    if (file->lockForWriting() == WriteLock::HeldByAnother)
      return refused("another program is writing the ROM (it holds the file's write lock); "
                     "save again when it has finished");
    sizeBefore = file->size();
    for (const GuardedByte& byte : bytes) {
      if (byte.offset >= 0 && byte.offset < sizeBefore)
        continue;
      if (byte.expected)
        return refused(changedOnDisk("it is now " + std::to_string(sizeBefore) +
                                         " bytes long, too short for offset " + hex(byte.offset),
                                     rereadAdvice));
      return refused("the offset " + hex(byte.offset) + " lies outside the file (" +
                     std::to_string(sizeBefore) + " bytes)");
    }
    for (const GuardedByte& byte : bytes) {
      if (!byte.expected)
        return refused("the byte at offset " + hex(byte.offset) + " was not read from this ROM");
      if (original.count(byte.offset) == 0) {
        const std::uint8_t now = file->readByte(byte.offset);
        if (now != *byte.expected)
          return refused(changedOnDisk("offset " + hex(byte.offset) + " holds " +
                                           std::to_string(now) + ", " +
                                           std::to_string(*byte.expected) + " was read",
                                       rereadAdvice));
        original[byte.offset] = now;
      }
    }
  } catch (const FileError& failure) {
    return refused("the file cannot be read back before writing (" + failure.reason() + ")");
  }
  if (whileLocked)
    whileLocked();

  const std::vector<JournalEntry> changes = changesOf(bytes, original);
  std::string unprotected;
  std::optional<std::string> journal;
  if (!changes.empty()) {
    std::string refusal;
    journal = writeJournal(opener, *file, path, sizeBefore, changes, unprotected, refusal);
    if (!refusal.empty())
      return refused(refusal);
    if (!journal)
      unprotected = "the write was not protected against a crash: " + unprotected;
  }

  std::vector<std::int64_t> reached;
  std::string failedStep;
  try {
    // A one-byte write that fails wrote nothing, so only the writes that succeeded count.
    for (const GuardedByte& byte : bytes) {
      failedStep = "writing offset " + hex(byte.offset);
      file->writeByte(byte.offset, byte.value);
      if (newValue.count(byte.offset) == 0)
        reached.push_back(byte.offset);
      newValue[byte.offset] = byte.value;
    }
    failedStep = "handing the bytes to the system";
    file->flush();
    failedStep = "flushing the bytes to the disk";
    file->sync();
  } catch (const FileError& failure) {
    std::string restoreError;
    bool unsure = false;
    const std::set<std::int64_t> left =
        restore(*file, reached, original, newValue, restoreError, unsure);
    std::string closeFailure;
    try {
      file->close();
    } catch (const FileError& closeError) {
      closeFailure = closeError.reason();
    }
    std::string detail = failedStep + " failed (" + failure.reason() + ")";
    if (left.empty()) {
      detail += "; the bytes already written were put back, so the file is as it was before "
                "the save";
      if (journal)
        removeJournal(opener, *journal); // a journal left over is undone harmlessly
    } else {
      detail += "; putting the old bytes back failed too (" + restoreError + "): offset" +
                (left.size() == 1 ? " " : "s ") + offsetRanges(left) +
                (unsure             ? " may hold"
                 : left.size() == 1 ? " holds"
                                    : " hold") +
                (left.size() == 1 ? " its new byte" : " their new bytes") +
                ", every other byte is as it was before the save";
      if (journal)
        detail += "; the journal \"" + *journal +
                  "\" keeps the old bytes, and loading the ROM again (or vendrel-cli recover) "
                  "puts them back";
    }
    return {Outcome::Failed, detail, false, false, closeFailure, unprotected};
  }

  GuardedWriteResult result{Outcome::Written, "", false, true, "", unprotected};
  try {
    const std::int64_t sizeAfter = file->size();
    if (sizeAfter != sizeBefore) {
      result.warned = true;
      result.holdsNewBytes = false;
      result.detail = "the file's size changed during the save from " + std::to_string(sizeBefore) +
                      " to " + std::to_string(sizeAfter) +
                      " bytes, so another program is changing it; check the file";
    }
  } catch (const FileError& failure) {
    result.warned = true;
    result.detail = "its size could not be checked afterwards (" + failure.reason() + ")";
  }
  if (journal) {
    const std::string removal = removeJournal(opener, *journal);
    if (!removal.empty()) {
      result.warned = true;
      result.detail += std::string(result.detail.empty() ? "" : "; ") + "its journal \"" +
                       *journal + "\" cannot be removed (" + removal +
                       "), so loading the ROM again would undo this save; remove the journal";
    }
  }
  try {
    file->close();
  } catch (const FileError& failure) {
    result.warned = true;
    result.detail += std::string(result.detail.empty() ? "" : "; ") +
                     "closing the file failed afterwards (" + failure.reason() +
                     "); check the file";
  }
  return result;
}

} // namespace vendrel
