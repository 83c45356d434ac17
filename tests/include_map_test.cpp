/*
 * Tests the include map parser and checker, first on the real source tree and then on small trees
 * built in a temporary folder. Each small tree is checked against one fixed map and must give
 * either no fault or a single one containing the expected text. Broken maps go to the parser
 * alone.
 */
#include "tests/fixture/TempFolder.h"
#include "tests/include_map/IncludeMap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using vendrel::includemap::checkIncludes;
using vendrel::includemap::Layer;
using vendrel::includemap::parseIncludeMap;

// A file that can't be opened gives empty text, which the parser then reports as a missing block.
std::string readText(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

// An empty list becomes an empty string, so comparing with "" means no entries, and a failure
// prints whatever entries there were.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

// The committed map allows every include of the source tree.
TEST(IncludeMap, SourceTreeKeepsToTheCommittedMap) {
  const std::filesystem::path root = VENDREL_SOURCE_DIR;
  std::vector<std::string> errors;
  const std::vector<Layer> layers =
      parseIncludeMap(readText(root / "docs/architecture.md"), errors);
  // Parse errors must end the test here, because checkIncludes throws on a map with an unknown
  // layer. The next check catches a block without any layers, which gives no error of its own.
  ASSERT_EQ(joined(errors), "");
  ASSERT_FALSE(layers.empty());
  EXPECT_EQ(joined(checkIncludes(root, layers)), "");
}

// A three-layer map over a small tree: one source file per case and the fault it must give, if any.
const char* const smallMap = "```include-map\n"
                             "low: low/ -> (none)\n"
                             "mid: mid/ low/Special -> low\n"
                             "high: high/ -> mid\n"
                             "```\n";

struct TreeCase {
  const char* name;
  const char* file;
  const char* text;
  const char* fault; // a part of the one fault expected, or empty for none
};

// Each case gets its own temporary tree, so no file of one case can cause a fault in another.
class IncludeMapTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(IncludeMapTree, ReportsExactlyTheFaultOfTheCase) {
  const TreeCase& row = GetParam();
  vendrel::testing::TempFolder tree;
  const std::filesystem::path file = tree / row.file;
  std::filesystem::create_directories(file.parent_path());
  vendrel::testing::writeTextFile(file, row.text);
  // A build tree inside the source tree holds generated files of no layer; it is skipped.
  std::filesystem::create_directories(tree / "build/generated");
  vendrel::testing::writeTextFile(tree / "build/CMakeCache.txt", "");
  // This file is present in every case, so a checker that entered the build folder would report an
  // extra fault each time.
  vendrel::testing::writeTextFile(tree / "build/generated/Moc.cpp", "#include \"high/B.h\"\n");
  std::vector<std::string> errors;
  const std::vector<Layer> layers = parseIncludeMap(smallMap, errors);
  ASSERT_EQ(joined(errors), "");
  const std::vector<std::string> faults = checkIncludes(tree.path(), layers);
  if (std::string(row.fault).empty()) {
    EXPECT_EQ(joined(faults), "");
  } else {
    // The count is asserted before the first element is read, and it also rules out a second,
    // unexpected fault.
    ASSERT_EQ(faults.size(), 1u) << joined(faults);
    EXPECT_NE(faults[0].find(row.fault), std::string::npos) << faults[0];
  }
}

// The included headers are not created, since only their paths matter. ArrowsChain passes because
// high reaches low through mid. LongestPrefixWins puts low/Special.cpp in mid, so its fault names
// mid and not low. UpwardInclude begins with a system header so that the fault must carry line
// number 2. The names become test names, which allows them no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, IncludeMapTree,
    ::testing::Values(
        TreeCase{"DownwardArrow", "mid/A.cpp", "#include \"low/B.h\"\n", ""},
        TreeCase{"ArrowsChain", "high/A.cpp", "#include \"low/B.h\"\n", ""},
        TreeCase{"OwnLayer", "mid/A.cpp", "#include \"mid/B.h\"\n", ""},
        TreeCase{"SystemHeader", "low/A.cpp", "#include <vector>\n", ""},
        TreeCase{"UpwardInclude", "low/A.cpp", "#include <string>\n#include \"mid/B.h\"\n",
                 "low/A.cpp:2: \"mid/B.h\": layer low may not use layer mid"},
        TreeCase{"TwoLayersUp", "low/A.h", "  #  include \"high/B.h\"\n", "layer low may not"},
        TreeCase{"LongestPrefixWins", "low/Special.cpp", "#include \"high/B.h\"\n",
                 "layer mid may not use layer high"},
        TreeCase{"FileOutsideEveryLayer", "other/A.cpp", "", "belongs to no layer"},
        TreeCase{"IncludeOutsideEveryLayer", "low/A.cpp", "#include \"other/B.h\"\n",
                 "lies in no layer"},
        TreeCase{"IncludeWithoutFolder", "low/A.cpp", "#include \"B.h\"\n", "names no folder"}),
    [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

TEST(IncludeMap, MalformedMapsAreReported) {
  // The second map lacks both the colon and the arrow. The last has empty arrows and distinct
  // prefixes, which leaves the repeated name as its only error.
  const std::pair<const char*, const char*> rows[] = {
      {"no block here\n", "no ```include-map block"},
      {"```include-map\nlow low/ low\n```\n", "malformed"},
      {"```include-map\nlow: low/ -> nowhere\n```\n", "unknown layer nowhere"},
      {"```include-map\nlow: low/ ->\nlow: other/ ->\n```\n", "layer named twice"}};
  for (const auto& [map, fault] : rows) {
    std::vector<std::string> errors;
    parseIncludeMap(map, errors);
    // The expected text may stand anywhere among the errors, so further errors would not fail a
    // row.
    EXPECT_NE(joined(errors).find(fault), std::string::npos) << map << joined(errors);
  }
}

} // namespace
