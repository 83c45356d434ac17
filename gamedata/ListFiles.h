#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel {

// The seven list files in the order start-up reads them.
inline constexpr std::array<std::string_view, 7> listFileNames = {
    "pokemon.ini", "pokemon2.ini", "items.ini", "types.ini", "evos.ini", "attacken.ini", "tms.ini"};

// The names of one list file, decoded from Windows-1252, in file order. Throws RoutineFailure,
// whose text says why, when the file is missing, cannot be read (also for want of memory), is
// larger than 16 MiB or holds no name.
std::vector<std::string> readListFile(const std::filesystem::path& path);

} // namespace vendrel
