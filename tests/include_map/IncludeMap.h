#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vendrel::includemap {

// One layer of the include map: the path prefixes (from the source root) of its files and the
// layers it uses directly.
struct Layer {
  std::string name;
  std::vector<std::string> prefixes;
  std::vector<std::string> uses;
};

// Reads the fenced "include-map" block of the architecture document. A malformed line, an
// unknown layer among the arrows or a missing block is reported in `errors`.
std::vector<Layer> parseIncludeMap(const std::string& document, std::vector<std::string>& errors);

// Every source file under `root` (skipping hidden folders and build trees) whose layer is
// unknown, or that includes "folder/File.h" of a layer its own layer cannot reach. One text per
// fault, naming the file and line.
std::vector<std::string> checkIncludes(const std::filesystem::path& root,
                                       const std::vector<Layer>& layers);

} // namespace vendrel::includemap
