/*
 * Undoes an interrupted save of a ROM through undoInterruptedSave, either as a step before another
 * command writes or as the recover command itself. Both paths turn the outcome Left into a
 * CliError. They differ when there is no journal: the first says nothing, the second prints a line
 * and counts it as success. For commands that only read, a separate check refuses the ROM and
 * leaves the undoing to the user.
 */
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/Recovery.h"
#include "platform/SaveJournal.h"

#include <CLI/CLI.hpp>
#include <memory>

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
  // Thrown, so that a journal left in place cannot be mistaken for the 0 of a save that was
  // undone.
  if (recovery.outcome == Outcome::Left)
    throw CliError(options.rom, recovery.message());
  out << options.rom.string() << ": " << recovery.message() << "\n";
  return 0;
}

RegisteredCommand registerRecover(CLI::App& app) {
  // The callback holds this pointer by value, so the options that CLI11 fills while parsing
  // outlive this function.
  const auto options = std::make_shared<RecoverOptions>();
  CLI::App* const command = app.add_subcommand(
      "recover", "Undoes a save of the ROM that was interrupted (a kill, a crash, a power cut)");
  command->add_option("ROM", options->rom, "The ROM image")->required();
  return {command, [options](const DataFolders&, std::ostream& out, std::ostream&) {
            return runRecover(*options, out);
          }};
}

} // namespace vendrel::cli
