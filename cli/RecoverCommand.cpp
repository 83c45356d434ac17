#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/Recovery.h"
#include "platform/SaveJournal.h"

namespace vendrel::cli {

namespace {

using Outcome = SaveRecovery::Outcome;

// The recovery's outcome for the user; throws CliError when the journal is left.
void report(const SaveRecovery& recovery, const std::filesystem::path& rom, std::ostream& out) {
  if (recovery.outcome == Outcome::Left)
    throw CliError(rom, recovery.message());
  if (recovery.outcome != Outcome::NoJournal)
    out << "vendrel-cli: " << rom.string() << ": " << recovery.message() << "\n";
}

} // namespace

void recoverBeforeWriting(FileOpener& opener, const std::filesystem::path& rom, std::ostream& err) {
  report(undoInterruptedSave(opener, rom.string()), rom, err);
}

void refuseWithJournal(const std::filesystem::path& rom) {
  if (const std::optional<std::string> journal = journalPresent(rom.string()))
    throw CliError(rom, "an interrupted save left its journal \"" + *journal +
                            "\"; run vendrel-cli recover " + rom.string() +
                            " to undo it before reading the ROM");
}

int runRecover(const RecoverOptions& options, std::ostream& out) {
  PosixFileOpener opener;
  const SaveRecovery recovery = undoInterruptedSave(opener, options.rom.string());
  if (recovery.outcome == Outcome::NoJournal) {
    out << options.rom.string() << ": no interrupted save to undo\n";
    return 0;
  }
  if (recovery.outcome == Outcome::Left)
    throw CliError(options.rom, recovery.message());
  out << options.rom.string() << ": " << recovery.message() << "\n";
  return 0;
}

} // namespace vendrel::cli
