#pragma once

#include "platform/ByteFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vendrel {

// One byte a save changes: where, what the file held before and what the save writes there.
// A byte the save writes twice with different values has one entry for each.
struct JournalEntry {
  std::int64_t offset;
  std::uint8_t oldValue;
  std::uint8_t newValue;
};

// The rollback journal of one save, written and synced before the save's first byte: the file
// it belongs to and every byte the save changes.
struct SaveJournal {
  std::int64_t romSize = 0;
  FileIdentity rom;
  std::vector<JournalEntry> entries;
};

// The journal's bytes: a magic, the ROM's size, device and inode, the entries, and a checksum
// over all of it.
std::vector<std::uint8_t> encodeJournal(const SaveJournal& journal);
// Nothing unless the bytes are one whole journal whose checksum matches.
std::optional<SaveJournal> decodeJournal(std::span<const std::uint8_t> bytes);

enum class JournalVerdict {
  Incomplete, // torn or not a journal at all: the save never touched the ROM
  Foreign,    // a journal of another file (size, device or inode differ)
  Mismatch,   // a byte it names holds neither its old nor its new value
  Apply,      // every byte holds its old or its new value: the old ones may go back
};

// What may be done with the bytes of a journal found beside the open ROM; reads the bytes it
// names (throws FileError). mismatchAt is set for Mismatch.
JournalVerdict judgeJournal(std::span<const std::uint8_t> bytes, ByteFile& rom,
                            SaveJournal& journal, std::int64_t& mismatchAt);

// <ROM>.vendrel-journal, beside the file the path leads to (through links).
std::string journalPathFor(const std::string& romPath);

// The largest journal read back, ten bytes for each byte of a 16 MiB image and more.
constexpr std::size_t largestJournal = std::size_t{1} << 28;

struct SaveRecovery {
  enum class Outcome {
    NoJournal,
    Undone,            // the old bytes are back and synced, the journal is gone
    IncompleteRemoved, // a torn journal of a save that wrote nothing was removed
    Left,              // the journal is left as it is; detail says why
  };
  Outcome outcome = Outcome::NoJournal;
  std::string journal;
  std::string detail;
  std::size_t restored = 0; // Undone: bytes that held new values and were put back
  // The line the user reads: "an interrupted save was undone: N bytes restored", ...
  std::string message() const;
};

// Undoes a save that was interrupted (a kill, a power cut) through its journal: under the
// ROM's write lock, a complete journal of this file whose bytes all hold old or new values
// puts the old values back; a torn one is removed; anything else is left and reported.
SaveRecovery undoInterruptedSave(FileOpener& opener, const std::string& romPath);

// The journal's path when one lies beside the ROM, for commands that never write.
std::optional<std::string> journalPresent(const std::string& romPath);

} // namespace vendrel
