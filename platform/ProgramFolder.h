#pragma once

#include <filesystem>

namespace vendrel {

// The folder that holds the running program, from the program's path as the system reports it
// (/proc/self/exe), byte for byte: a folder name that is not UTF-8 stays as it is. Throws
// RoutineFailure when the system does not report the path.
std::filesystem::path ownProgramFolder();

} // namespace vendrel
