#include "cli/CliMain.h"

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/Progress.h"
#include "platform/ByteFile.h"
#include "platform/ProgramVersion.h"

#include <CLI/CLI.hpp>

#include <string>

namespace vendrel::cli {

namespace {

// The first argument that names no option nor an option's value, when no command was taken:
// the word the user meant as the command. Empty when there is none.
std::string unknownCommandIn(int argc, const char* const* argv) {
  for (int index = 1; index < argc; ++index) {
    std::string argument = argv[index];
    if (argument == "--inis") {
      ++index; // its value
      continue;
    }
    if (argument.empty() || argument[0] != '-')
      return argument;
  }
  return {};
}

std::string commandNames(CLI::App& app) {
  std::string names;
  for (const CLI::App* command : app.get_subcommands({}))
    names += (names.empty() ? "" : ", ") + command->get_name();
  return names;
}

} // namespace

int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           const DataFolders& defaultInis) {
  CLI::App app{"Reads and writes the species data of Generation 3 Game Boy Advance ROM images.",
               "vendrel-cli"};
  app.require_subcommand(1);
  app.fallthrough(); // --inis may follow the command too
  app.set_version_flag("--version", std::string("vendrel-cli ") + programVersion(),
                       "Print the version and exit");
  std::string inisOption;
  CLI::Option* const inisFlag =
      app.add_option("--inis", inisOption,
                     "The data folder to use alone (default: inis beside the program, with "
                     "the files of $XDG_DATA_HOME/vendrel/inis in place of their namesakes)")
          ->check(CLI::ExistingDirectory);

  InfoOptions info;
  CLI::App* const infoCommand =
      app.add_subcommand("info", "Header, game, table starts, checksum and a check of the data");
  infoCommand->add_option("ROM", info.rom, "The ROM image")->required();

  ExportOptions exporting;
  CLI::App* const exportCommand =
      app.add_subcommand("export", "Every species as one JSON document or four CSV files");
  exportCommand->add_option("ROM", exporting.rom, "The ROM image")->required();
  exportCommand->add_option("--format", exporting.format, "json (default) or csv")
      ->check(CLI::IsMember({"json", "csv"}));
  exportCommand->add_option("--out", exporting.out,
                            "json: the file to write (default: standard output); csv: the "
                            "folder for the four files (made if missing)");
  exportCommand
      ->add_option("--names", exporting.names,
                   "rom (default): names from the ROM where the game's tables are "
                   "known; lists: from the list files")
      ->check(CLI::IsMember({"rom", "lists"}));
  exportCommand->add_flag("--all", exporting.all, "Include internal species 0");
  exportCommand->add_flag("--force", exporting.force,
                          "Export what reads when a table fails its check, marking the rest");
  exportCommand->add_flag("--overwrite", exporting.overwrite,
                          "json: replace the file --out names when it is there (never a ROM)");

  DiffOptions diff;
  CLI::App* const diffCommand =
      app.add_subcommand("diff", "Species by species, field by field; exit 1 on a difference");
  diffCommand->add_option("A", diff.a, "The first ROM image")->required();
  diffCommand->add_option("B", diff.b, "The second ROM image")->required();
  diffCommand->add_option("--format", diff.format, "text (default) or json")
      ->check(CLI::IsMember({"text", "json"}));
  diffCommand->add_option("--names", diff.names, "rom (default) or lists")
      ->check(CLI::IsMember({"rom", "lists"}));
  diffCommand->add_flag("--all", diff.all, "Include internal species 0");

  ImportOptions importing;
  CLI::App* const importCommand = app.add_subcommand(
      "import", "Writes the species of an export's JSON document or CSV files into a ROM; "
                "everything is checked before a byte is written");
  importCommand->add_option("ROM", importing.rom, "The ROM image")->required();
  importCommand
      ->add_option("FILE", importing.files,
                   "The JSON document, CSV files, or a folder holding the CSV files")
      ->required();
  CLI::Option* const outOption = importCommand->add_option(
      "--out", importing.out, "Write a changed copy to this new file (complete or absent)");
  CLI::Option* const inPlaceOption = importCommand->add_flag(
      "--in-place", importing.inPlace, "Change the ROM itself, after a backup ROM.bak");
  outOption->excludes(inPlaceOption);
  importCommand->add_flag("--overwrite", importing.overwrite,
                          "With --out: replace the file when it is there");
  importCommand->add_flag("--no-backup", importing.noBackup, "With --in-place: no backup first");
  importCommand->add_flag("--dry-run", importing.dryRun,
                          "Print what would change, in the form of diff; write nothing");
  importCommand->add_flag("--repoint", importing.repoint,
                          "Move a learnset that grows, or one shared with another species, into "
                          "the game's free space");
  importCommand->add_flag("--other-game", importing.otherGame,
                          "Read a document or CSV folder exported from another game (game code) "
                          "or version as this ROM's");
  importCommand
      ->add_option("--names", importing.names,
                   "rom (default) or lists: the names the files were exported with")
      ->check(CLI::IsMember({"rom", "lists"}));

  LocateOptions locate;
  CLI::App* const locateCommand = app.add_subcommand(
      "locate", "Finds the species tables of any Generation 3 ROM by what their records hold");
  locateCommand->add_option("ROM", locate.rom, "The ROM image")->required();
  CLI::Option* const writeFlag =
      locateCommand->add_flag("--write", locate.write,
                              "Write the offsets and tables files into the user's data folder, so "
                              "that every command and the window know the game");
  locateCommand
      ->add_flag("--force", locate.force, "With --write: replace files of the same name there")
      ->needs(writeFlag);

  RecoverOptions recover;
  CLI::App* const recoverCommand = app.add_subcommand(
      "recover", "Undoes a save of the ROM that was interrupted (a kill, a crash, a power cut)");
  recoverCommand->add_option("ROM", recover.rom, "The ROM image")->required();

  // A write past the file-size limit is then an error the write restores, not the end.
  ignoreFileSizeLimitSignal();

  // Each command's help names the options that every command takes.
  const std::string everyCommand =
      "\nOptions of every command:\n  --inis DIR    " + inisFlag->get_description() + "\n";
  for (CLI::App* command : app.get_subcommands({}))
    command->footer(everyCommand);

  SpritesOptions sprites;
  CLI::App* const spritesCommand = app.add_subcommand(
      "sprites", "Each species' front and back pictures, plain and shiny, as PNG files");
  spritesCommand->add_option("ROM", sprites.rom, "The ROM image")->required();
  spritesCommand->add_option("--out", sprites.out, "The folder for the files (made if missing)")
      ->required();
  spritesCommand->add_option("--species", sprites.species,
                             "Only these: internal numbers (0-439) or names; repeatable");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help, out, err);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help, out, err);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version, out, err);
  } catch (const CLI::ParseError& error) {
    const std::string unknown = unknownCommandIn(argc, argv);
    const bool noCommand = app.get_subcommands().empty();
    if (noCommand && !unknown.empty())
      err << "vendrel-cli: \"" << unknown << "\" is no command; the commands are "
          << commandNames(app) << " (see vendrel-cli --help)\n";
    else if (noCommand && dynamic_cast<const CLI::RequiredError*>(&error) != nullptr)
      err << "vendrel-cli: a command is needed: " << commandNames(app)
          << " (see vendrel-cli --help)\n";
    else
      err << "vendrel-cli: " << error.what() << " (see vendrel-cli --help)\n";
    return 2;
  }

  const DataFolders inis = *inisFlag ? DataFolders(inisOption) : defaultInis;
  try {
    if (inis.shipped().empty())
      throw CliError("the data folder", "is unknown, since the system does not say where "
                                        "vendrel-cli lies; name it with --inis DIR");
    int status = 0;
    if (*infoCommand)
      status = runInfo(info, inis, out);
    else if (*exportCommand)
      status = runExport(exporting, inis, out, err);
    else if (*importCommand)
      status = runImport(importing, inis, out, err);
    else if (*locateCommand)
      status = runLocate(locate, inis, out);
    else if (*recoverCommand)
      status = runRecover(recover, out);
    else if (*spritesCommand) {
      sprites.progressOnTerminal = isTerminalErr(err);
      status = runSprites(sprites, inis, err);
    } else
      status = runDiff(diff, inis, out, err);
    out.flush();
    if (!out)
      throw CliError("standard output", "cannot be written");
    return status;
  } catch (const CliError& error) {
    err << "vendrel-cli: " << error.what() << "\n";
    return 2;
  } catch (const std::bad_alloc&) {
    err << "vendrel-cli: out of memory\n";
    return 2;
  }
}

} // namespace vendrel::cli
