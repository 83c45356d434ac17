#include "cli/CliMain.h"

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "platform/ByteFile.h"
#include "platform/ProgramVersion.h"

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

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

  std::vector<RegisteredCommand> commands = {
      registerInfo(app),   registerExport(app),  registerDiff(app),    registerImport(app),
      registerLocate(app), registerRecover(app), registerSprites(app), registerReport(app)};

  // A write past the file-size limit is then an error the write restores, not the end.
  ignoreFileSizeLimitSignal();

  // Each command's help names the options that every command takes.
  const std::string everyCommand =
      "\nOptions of every command:\n  --inis DIR    " + inisFlag->get_description() + "\n";
  for (const RegisteredCommand& command : commands)
    command.command->footer(everyCommand);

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
    for (const RegisteredCommand& command : commands)
      if (*command.command)
        status = command.run(inis, out, err);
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
