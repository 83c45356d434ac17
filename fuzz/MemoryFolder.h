#pragma once

#include "tests/fixture/TempFolder.h"

#include <filesystem>
#include <unistd.h>

namespace vendrel::fuzzing {

// A temporary folder in memory (tmpfs) where the system has one, so that the files every input
// writes, syncs and reads back never wait for a disk; the usual temporary folder otherwise.
inline std::filesystem::path memoryFolderBase() {
  const std::filesystem::path shm = "/dev/shm";
  std::error_code error;
  if (std::filesystem::is_directory(shm, error) && ::access(shm.c_str(), W_OK | X_OK) == 0)
    return shm;
  return std::filesystem::temp_directory_path();
}

class MemoryFolder : public testing::TempFolder {
public:
  MemoryFolder() : testing::TempFolder(memoryFolderBase()) {}
};

} // namespace vendrel::fuzzing
