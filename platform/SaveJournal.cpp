/*
 * Encodes and decodes the rollback journal that a save keeps beside the ROM, and uses it to undo a
 * save that was cut short. undoInterruptedSave finds the journal, locks the ROM, reads the journal
 * and lets judgeJournal decide: an incomplete journal is removed, a foreign or mismatching one is
 * left in place, and one that applies goes to applyJournal. The lock has to come before the
 * reading, because a save still running holds it while its journal exists.
 */
#include "platform/SaveJournal.h"

#include "platform/HeldSignals.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>

#include <sys/stat.h>

namespace vendrel {

namespace {

constexpr char magic[8] = {'V', 'D', 'R', 'L', 'J', 'N', 'L', '1'};
constexpr std::size_t headerSize = sizeof magic + 4 * 8; // size, device, inode, count
// An entry is the offset, the old value and the new value. With a 40-byte header and an 8-byte
// checksum, a journal of one entry takes 58 bytes.
constexpr std::size_t entrySize = 8 + 1 + 1;
constexpr std::size_t checksumSize = 8;

// FNV-1a, 64 bits: a torn or altered journal does not pass for a whole one.
std::uint64_t checksum(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

void put64(std::vector<std::uint8_t>& out, std::uint64_t value) {
  // The lowest byte goes first whatever the machine's own order, so 0x0102 is stored as 02 01 and
  // six zero bytes.
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> 8 * i));
}

std::uint64_t get64(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint64_t value = 0;
  // The byte is widened to 64 bits before the shift, as an int could not hold shifts of 32 and
  // more.
  for (int i = 0; i < 8; ++i)
    value |= std::uint64_t{bytes[at + static_cast<std::size_t>(i)]} << 8 * i;
  return value;
}

std::string hex(std::int64_t offset) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(offset));
  return text;
}

SaveRecovery left(const std::string& journal, std::string why) {
  return {SaveRecovery::Outcome::Left, journal, std::move(why), 0};
}

std::string folderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

// Puts the old values back, synced, then removes the journal and syncs its folder.
SaveRecovery applyJournal(FileOpener& opener, ByteFile& rom, const SaveJournal& journal,
                          const std::string& path) {
  std::map<std::int64_t, std::uint8_t> oldValues;
  for (const JournalEntry& entry : journal.entries)
    oldValues.emplace(entry.offset, entry.oldValue);
  std::size_t restored = 0;
  try {
    for (const auto& [offset, value] : oldValues) {
      // Skipping bytes that already hold the old value lets an undo that was itself cut short be
      // run again, and makes restored count only the bytes really put back.
      if (rom.readByte(offset) == value)
        continue;
      rom.writeByte(offset, value);
      ++restored;
    }
    rom.flush();
    rom.sync();
  } catch (const FileError& failure) {
    return left(path, "putting the old bytes back failed (" + failure.reason() +
                          "); every byte it names still holds its old or its new value");
  }
  try {
    // The journal may go only after the ROM is synced; the other way round, a crash could leave
    // new bytes in the ROM with no record of the old ones.
    opener.removeFile(path);
    opener.syncFolder(folderOf(path));
  } catch (const FileError& failure) {
    return left(path, "the old bytes are back, but the journal cannot be removed (" +
                          failure.reason() + ")");
  }
  return {SaveRecovery::Outcome::Undone, path, "", restored};
}

} // namespace

std::vector<std::uint8_t> encodeJournal(const SaveJournal& journal) {
  std::vector<std::uint8_t> out(magic, magic + sizeof magic);
  out.reserve(headerSize + journal.entries.size() * entrySize + checksumSize);
  put64(out, static_cast<std::uint64_t>(journal.romSize));
  put64(out, journal.rom.device);
  put64(out, journal.rom.inode);
  put64(out, journal.entries.size());
  for (const JournalEntry& entry : journal.entries) {
    put64(out, static_cast<std::uint64_t>(entry.offset));
    out.push_back(entry.oldValue);
    out.push_back(entry.newValue);
  }
  // The checksum is complete before put64 appends it, so it covers everything in front of it, the
  // magic included.
  put64(out, checksum(out));
  return out;
}

std::optional<SaveJournal> decodeJournal(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < headerSize + checksumSize ||
      !std::equal(magic, magic + sizeof magic, bytes.begin()))
    return std::nullopt;
  const std::uint64_t count = get64(bytes, sizeof magic + 24);
  // Dividing first keeps a huge count from overflowing the multiplication in the second test. For
  // 58 bytes the limit is (58 - 48) / 10 = 1, so a count of 2 is refused. The second test refuses
  // leftover bytes.
  if (count > (bytes.size() - headerSize - checksumSize) / entrySize ||
      bytes.size() != headerSize + count * entrySize + checksumSize)
    return std::nullopt;
  const std::size_t body = bytes.size() - checksumSize;
  if (checksum(bytes.first(body)) != get64(bytes, body))
    return std::nullopt;
  SaveJournal journal;
  journal.romSize = static_cast<std::int64_t>(get64(bytes, sizeof magic));
  journal.rom = {get64(bytes, sizeof magic + 8), get64(bytes, sizeof magic + 16)};
  journal.entries.reserve(static_cast<std::size_t>(count));
  for (std::size_t at = headerSize; at < body; at += entrySize)
    journal.entries.push_back(
        {static_cast<std::int64_t>(get64(bytes, at)), bytes[at + 8], bytes[at + 9]});
  return journal;
}

// Only reads the ROM. journal is filled as soon as the bytes decode, even when the verdict is
// Foreign or Mismatch; mismatchAt is set only for Mismatch.
JournalVerdict judgeJournal(std::span<const std::uint8_t> bytes, ByteFile& rom,
                            SaveJournal& journal, std::int64_t& mismatchAt) {
  std::optional<SaveJournal> decoded = decodeJournal(bytes);
  if (!decoded)
    return JournalVerdict::Incomplete;
  journal = std::move(*decoded);
  const std::int64_t size = rom.size();
  if (journal.romSize != size || !(journal.rom == rom.identity()))
    return JournalVerdict::Foreign;
  std::map<std::int64_t, std::uint8_t> now;
  for (const JournalEntry& entry : journal.entries) {
    // The range test comes before readByte, so a bad offset becomes a verdict and is not read.
    if (entry.offset < 0 || entry.offset >= size) {
      mismatchAt = entry.offset;
      return JournalVerdict::Mismatch;
    }
    if (now.count(entry.offset) == 0)
      now[entry.offset] = rom.readByte(entry.offset);
  }
  // Every value the journal names for an offset, old or new, is one it may hold.
  std::map<std::int64_t, std::vector<std::uint8_t>> allowed;
  // A save may write one offset twice: a byte that goes from 1 to 2 and then to 3 is journaled as
  // 1 to 2 and 1 to 3, so 1, 2 and 3 are all accepted here.
  for (const JournalEntry& entry : journal.entries) {
    allowed[entry.offset].push_back(entry.oldValue);
    allowed[entry.offset].push_back(entry.newValue);
  }
  for (const auto& [offset, value] : now) {
    const std::vector<std::uint8_t>& values = allowed[offset];
    if (std::find(values.begin(), values.end(), value) == values.end()) {
      mismatchAt = offset;
      return JournalVerdict::Mismatch;
    }
  }
  return JournalVerdict::Apply;
}

std::string journalPathFor(const std::string& romPath) {
  std::error_code error;
  // Links are resolved so that a ROM opened through a link and one opened directly lead to the
  // same journal. A path that cannot be resolved is used as given.
  std::filesystem::path target = std::filesystem::canonical(romPath, error);
  if (error)
    target = romPath;
  return target.string() + ".vendrel-journal";
}

std::optional<std::string> journalPresent(const std::string& romPath) {
  const std::string path = journalPathFor(romPath);
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0)
    return std::nullopt;
  return path;
}

std::string SaveRecovery::message() const {
  switch (outcome) {
  case Outcome::NoJournal:
    return "";
  case Outcome::Undone:
    return "an interrupted save was undone: " + std::to_string(restored) +
           (restored == 1 ? " byte restored" : " bytes restored");
  case Outcome::IncompleteRemoved:
    return "the incomplete journal \"" + journal +
           "\" of a save that had not started writing was removed";
  case Outcome::Left:
    break;
  }
  return "the journal \"" + journal + "\" of an interrupted save cannot be applied: " + detail +
         "; it is left as it is";
}

SaveRecovery undoInterruptedSave(FileOpener& opener, const std::string& romPath) {
  const std::optional<std::string> found = journalPresent(romPath);
  if (!found)
    return {};
  const std::string& path = *found;
  // Held until the ROM is closed, so that they act on a finished file.
  const HeldSignals held;
  // Declared after held, so it is destroyed first, on every return.
  std::unique_ptr<ByteFile> rom;
  try {
    rom = opener.openForWriting(romPath);
  } catch (const FileError& failure) {
    return left(path, "the ROM cannot be opened for writing (" + failure.reason() + ")");
  }
  try {
    if (!rom->isRegularFile())
      return left(path, "the ROM is not a regular file");
    // A journal whose save is still running must not be applied, since that would take back bytes
    // the other program is writing.
    if (rom->lockForWriting() == WriteLock::HeldByAnother)
      return left(path, "another program is writing the ROM, and the journal is its own");
    const std::optional<std::vector<std::uint8_t>> bytes = readWholeFile(path, largestJournal);
    if (!bytes)
      return {}; // its writer removed it since
    SaveJournal journal;
    std::int64_t mismatchAt = -1;
    switch (judgeJournal(*bytes, *rom, journal, mismatchAt)) {
    case JournalVerdict::Incomplete:
      // writeGuarded syncs the whole journal before it writes the first ROM byte, so an incomplete
      // one means there is nothing to undo.
      opener.removeFile(path);
      opener.syncFolder(folderOf(path));
      return {SaveRecovery::Outcome::IncompleteRemoved, path, "", 0};
    case JournalVerdict::Foreign:
      return left(path, "it belongs to another file (its size, device or inode differ from "
                        "the ROM's)");
    case JournalVerdict::Mismatch:
      return left(path, "the byte at offset " + hex(mismatchAt) +
                            " holds neither the old nor the new value, so the ROM was changed "
                            "since; nothing was written");
    case JournalVerdict::Apply:
      break;
    }
    return applyJournal(opener, *rom, journal, path);
  } catch (const FileError& failure) {
    // applyJournal handles its own file errors, so a failure that arrives here came before any old
    // byte was put back.
    return left(path, failure.step() + " failed (" + failure.reason() + ")");
  }
}

} // namespace vendrel
