#include "cli/CliMain.h"

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "platform/ByteFile.h"
#include "platform/ProgramVersion.h"

#include <CLI/CLI.hpp>

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::cli {

namespace {

// A command by the name that its registration gives it, in the order of the program's help.
struct KnownCommand {
  std::string_view name;
  RegisteredCommand (*add)(CLI::App& app);
};

constexpr std::array knownCommands = {
    KnownCommand{"info", registerInfo},       KnownCommand{"export", registerExport},
    KnownCommand{"diff", registerDiff},       KnownCommand{"import", registerImport},
    KnownCommand{"locate", registerLocate},   KnownCommand{"recover", registerRecover},
    KnownCommand{"sprites", registerSprites}, KnownCommand{"report", registerReport}};

// The program's command line with the given commands, each with every option and its help.
struct CommandLine {
  explicit CommandLine(std::span<const KnownCommand> withCommands) {
    app.require_subcommand(1);
    app.fallthrough(); // --inis may follow the command too
    app.set_version_flag("--version", std::string("vendrel-cli ") + programVersion(),
                         "Print the version and exit");
    inisFlag = app.add_option("--inis", inisOption,
                              "The data folder to use alone (default: inis beside the program, "
                              "with the files of $XDG_DATA_HOME/vendrel/inis in place of their "
                              "namesakes)")
                   ->check(CLI::ExistingDirectory);
    for (const KnownCommand& command : withCommands)
      commands.push_back(command.add(app));
    // Each command's help names the options that every command takes.
    const std::string everyCommand =
        "\nOptions of every command:\n  --inis DIR    " + inisFlag->get_description() + "\n";
    for (const RegisteredCommand& command : commands)
      command.command->footer(everyCommand);
  }

  CLI::App app{"Reads and writes the species data of Generation 3 Game Boy Advance ROM images.",
               "vendrel-cli"};
  std::string inisOption;
  CLI::Option* inisFlag = nullptr;
  std::vector<RegisteredCommand> commands;
};

// The first argument that names no option nor an option's value: the word the user meant as
// the command. Empty when there is none.
std::string commandWordIn(int argc, const char* const* argv) {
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

// The known command of that name alone; none when the word names no command.
std::span<const KnownCommand> commandNamed(std::string_view word) {
  for (const KnownCommand& command : knownCommands)
    if (command.name == word)
      return {&command, 1};
  return {};
}

std::string commandNames(CLI::App& app) {
  std::string names;
  for (const CLI::App* command : app.get_subcommands({}))
    names += (names.empty() ? "" : ", ") + command->get_name();
  return names;
}

// Runs the command that was parsed from the command line.
int runParsed(const CommandLine& line, const DataFolders& defaultInis, std::ostream& out,
              std::ostream& err) {
  const DataFolders inis = *line.inisFlag ? DataFolders(line.inisOption) : defaultInis;
  try {
    if (inis.shipped().empty())
      throw CliError("the data folder", "is unknown, since the system does not say where "
                                        "vendrel-cli lies; name it with --inis DIR");
    int status = 0;
    for (const RegisteredCommand& command : line.commands)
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

} // namespace

int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           const DataFolders& defaultInis) {
  // A write past the file-size limit is then an error the write restores, not the end.
  ignoreFileSizeLimitSignal();

  // Every command's options and checks cost more to build than most commands take to run, so
  // the command that the first word names is built alone (none for --version). Once a command
  // is taken, CLI11 matches no other command's name, so a line that parses so runs as it would
  // with every command; help and every refusal come from the whole command line below, which
  // lists the commands and parses the line again.
  {
    CommandLine alone(commandNamed(commandWordIn(argc, argv)));
    bool parsed = false;
    try {
      alone.app.parse(argc, argv);
      parsed = true;
    } catch (const CLI::CallForVersion& version) {
      return alone.app.exit(version, out, err);
    } catch (const CLI::Error&) {
      // parsed again below
    }
    if (parsed)
      return runParsed(alone, defaultInis, out, err);
  }

  CommandLine line(knownCommands);
  try {
    line.app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return line.app.exit(help, out, err);
  } catch (const CLI::CallForAllHelp& help) {
    return line.app.exit(help, out, err);
  } catch (const CLI::CallForVersion& version) {
    return line.app.exit(version, out, err);
  } catch (const CLI::ParseError& error) {
    const std::string unknown = commandWordIn(argc, argv);
    const bool noCommand = line.app.get_subcommands().empty();
    if (noCommand && !unknown.empty())
      err << "vendrel-cli: \"" << unknown << "\" is no command; the commands are "
          << commandNames(line.app) << " (see vendrel-cli --help)\n";
    else if (noCommand && dynamic_cast<const CLI::RequiredError*>(&error) != nullptr)
      err << "vendrel-cli: a command is needed: " << commandNames(line.app)
          << " (see vendrel-cli --help)\n";
    else
      err << "vendrel-cli: " << error.what() << " (see vendrel-cli --help)\n";
    return 2;
  }
  return runParsed(line, defaultInis, out, err);
}

} // namespace vendrel::cli
