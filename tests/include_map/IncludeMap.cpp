/*
 * Turns the layer map in a document into layers and checks the quoted includes of a source tree
 * against them. The parser collects errors instead of stopping, so a caller has to see that there
 * are none before passing the layers on: the reachability step throws on a layer name it can't
 * find. The checker works out what each layer can reach, gives each source file and included path
 * the layer with the longest matching prefix, and lists the includes that break the map.
 */
#include "tests/include_map/IncludeMap.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace vendrel::includemap {

namespace {

// Splits at whitespace and drops "(none)", so "low/ -> (none)" yields a layer with an empty list
// of uses.
std::vector<std::string> words(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> found;
  for (std::string word; stream >> word;)
    if (word != "(none)")
      found.push_back(word);
  return found;
}

// The layer a path belongs to: the one with the longest prefix of it, or nullptr.
const Layer* layerOf(const std::string& path, const std::vector<Layer>& layers) {
  // Prefixes are compared as plain text, so "low/Special" (11 characters) beats "low/" (4) for
  // low/Special.cpp. On equal length the layer listed first wins. The result points into the
  // caller's vector and lasts only as long as that does.
  const Layer* best = nullptr;
  std::size_t bestLength = 0;
  for (const Layer& layer : layers)
    for (const std::string& prefix : layer.prefixes)
      if (path.starts_with(prefix) && prefix.size() > bestLength) {
        best = &layer;
        bestLength = prefix.size();
      }
  return best;
}

// Each layer's name with every layer it reaches by one or more arrows, itself included.
std::map<std::string, std::set<std::string>> reachable(const std::vector<Layer>& layers) {
  std::map<std::string, const Layer*> byName;
  for (const Layer& layer : layers)
    byName[layer.name] = &layer;
  std::map<std::string, std::set<std::string>> reach;
  for (const Layer& layer : layers) {
    std::set<std::string>& seen = reach[layer.name];
    // Starting from the layer itself puts it in its own set, which is what lets files include
    // others of their own layer.
    std::vector<std::string> pending{layer.name};
    while (!pending.empty()) {
      const std::string next = pending.back();
      pending.pop_back();
      // A layer already seen is not expanded again, so the walk ends even if the arrows form a
      // circle.
      if (!seen.insert(next).second)
        continue;
      // Throws std::out_of_range if a used layer has no entry of its own.
      for (const std::string& used : byName.at(next)->uses)
        pending.push_back(used);
    }
  }
  return reach;
}

// The file named by a line `#include "..."` (blanks allowed around '#'), or nothing.
std::optional<std::string> quotedInclude(const std::string& line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#')
    return std::nullopt;
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0)
    return std::nullopt;
  at = line.find_first_not_of(" \t", at + 7);
  // An angle bracket fails here, so such includes go unchecked; so does "#include_next", where an
  // underscore follows the seven letters.
  if (at == std::string::npos || line[at] != '"')
    return std::nullopt;
  const std::size_t end = line.find('"', at + 1);
  if (end == std::string::npos)
    return std::nullopt;
  // In `#include "low/B.h"` the quotes stand at 9 and 17, so 17 - 9 - 1 = 7 characters are taken
  // from position 10.
  return line.substr(at + 1, end - at - 1);
}

// The comparison is case-sensitive, and files with other extensions are never opened.
bool isSourceFile(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  return extension == ".h" || extension == ".hpp" || extension == ".cpp" || extension == ".cc";
}

// Hidden folders and build trees (any folder holding a CMakeCache.txt) hold no sources.
bool isSkipped(const std::filesystem::path& folder) {
  return folder.filename().string().starts_with('.') ||
         std::filesystem::exists(folder / "CMakeCache.txt");
}

} // namespace

std::vector<Layer> parseIncludeMap(const std::string& document, std::vector<std::string>& errors) {
  std::istringstream lines(document);
  std::vector<Layer> layers;
  bool inBlock = false;
  bool sawBlock = false;
  std::string line;
  while (std::getline(lines, line)) {
    // A document with CRLF line ends leaves the '\r' on the line, and the opening fence would then
    // not compare equal.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    // Text outside a block is ignored. A second block adds to the same list, and a block left open
    // runs to the end of the document.
    if (!inBlock) {
      if (line == "```include-map")
        inBlock = sawBlock = true;
      continue;
    }
    if (line.starts_with("```")) {
      inBlock = false;
      continue;
    }
    if (words(line).empty())
      continue;
    // The colon must come before the arrow with exactly one word ahead of it, but either list
    // after it may be empty.
    const std::size_t colon = line.find(':');
    const std::size_t arrow = line.find("->");
    if (colon == std::string::npos || arrow == std::string::npos || arrow < colon ||
        words(line.substr(0, colon)).size() != 1) {
      errors.push_back("malformed include-map line: " + line);
      continue;
    }
    // For "mid: mid/ low/Special -> low" the colon is at 3 and the arrow at 22, so the 18
    // characters from 4 hold the prefixes and the text from 24 holds the uses.
    layers.push_back({words(line.substr(0, colon))[0],
                      words(line.substr(colon + 1, arrow - colon - 1)),
                      words(line.substr(arrow + 2))});
  }
  if (!sawBlock)
    errors.push_back("no ```include-map block found");
  // All names are gathered before any arrow is checked, so a layer may use one written further
  // down.
  std::set<std::string> names;
  for (const Layer& layer : layers)
    if (!names.insert(layer.name).second)
      errors.push_back("layer named twice: " + layer.name);
  for (const Layer& layer : layers)
    for (const std::string& used : layer.uses)
      if (!names.contains(used))
        errors.push_back("layer " + layer.name + " uses unknown layer " + used);
  return layers;
}

std::vector<std::string> checkIncludes(const std::filesystem::path& root,
                                       const std::vector<Layer>& layers) {
  const auto reach = reachable(layers);
  std::vector<std::string> faults;
  std::vector<std::filesystem::path> files;
  for (auto entry = std::filesystem::recursive_directory_iterator(root);
       entry != std::filesystem::recursive_directory_iterator(); ++entry) {
    // Only entries below the root are tested, so a root that is itself a build folder is still
    // walked. Recursion has to be turned off before the iterator moves on.
    if (entry->is_directory() && isSkipped(entry->path()))
      entry.disable_recursion_pending();
    else if (entry->is_regular_file() && isSourceFile(entry->path()))
      files.push_back(entry->path());
  }
  // Directory order is unspecified; sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    // The generic form has forward slashes on every platform, as the prefixes of the map need.
    const std::string path = file.lexically_relative(root).generic_string();
    const Layer* own = layerOf(path, layers);
    if (own == nullptr) {
      faults.push_back(path + ": belongs to no layer of the include map");
      continue;
    }
    std::ifstream stream(file);
    std::string line;
    for (int number = 1; std::getline(stream, line); ++number) {
      const std::optional<std::string> found = quotedInclude(line);
      if (!found)
        continue;
      const std::string& included = *found;
      const std::string where = path + ":" + std::to_string(number) + ": \"" + included + "\"";
      if (included.find('/') == std::string::npos) {
        faults.push_back(where + " names no folder (include from the source root)");
        continue;
      }
      // The path is judged as written and is never looked up on disk, so the included file need
      // not exist.
      const Layer* target = layerOf(included, layers);
      if (target == nullptr)
        faults.push_back(where + " lies in no layer of the include map");
      else if (!reach.at(own->name).contains(target->name))
        faults.push_back(where + ": layer " + own->name + " may not use layer " + target->name);
    }
  }
  return faults;
}

} // namespace vendrel::includemap
