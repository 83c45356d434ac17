// The program finds its own folder from the path the system reports, also when the folder's
// name is not UTF-8: a copy of a small probe program, run from such a folder, prints it.

#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vendrel {
namespace {

using testing::TempFolder;

// Runs program without a shell and returns what it printed; "" when it did not exit with 0.
std::string outputOf(const std::filesystem::path& program, const std::filesystem::path& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string path = program.native();
  char* const argv[] = {path.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return {};
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {};
  const std::vector<std::uint8_t> bytes = testing::readFileBytes(output);
  return {bytes.begin(), bytes.end()};
}

TEST(ProgramFolderTest, TheFolderComesFromTheSystemByteForByte) {
  TempFolder folder;
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"a plain name", "Vendrel"},
      {"a name in UTF-8", "Pok\xC3\xA9mon"},
      {"a Windows-1252 name that is not UTF-8", "Pok\xE9mon \xFF\xFE"},
      {"blanks and quotes", "my \"roms\" 'x'"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path programFolder = folder / c.name;
    std::filesystem::create_directories(programFolder);
    const std::filesystem::path copy = programFolder / "probe";
    std::filesystem::copy_file(PROGRAM_FOLDER_PROBE, copy);
    EXPECT_EQ(outputOf(copy, folder / "output"), programFolder.native()) << c.what;
  }

  // Started through a link elsewhere, the program's folder is where the program lies.
  const std::filesystem::path link = folder / "link-to-probe";
  std::filesystem::create_symlink(folder / cases[2].name / "probe", link);
  EXPECT_EQ(outputOf(link, folder / "output"), (folder / cases[2].name).native());
}

} // namespace
} // namespace vendrel
