#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/RomData.h"
#include "gamedata/FileChecksum.h"
#include "gamedata/HexText.h"
#include "platform/Windows1252.h"

#include <cstdio>

namespace vendrel::cli {

namespace {

// Games whose word at 0x1BC points to the base-stats table.
bool pointsToBaseStats(const std::string& gameCode) {
  return gameCode == "BPRE" || gameCode == "BPGE" || gameCode == "BPEE";
}

constexpr std::int64_t baseStatsPointerOffset = 0x1BC;

std::string printable(const std::string& bytes) {
  std::string shown;
  for (const char c : decodeWindows1252(bytes))
    shown.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '.' : c);
  return shown;
}

std::string crcText(std::uint32_t crc) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", crc);
  return text;
}

void line(std::ostream& out, const char* label, const std::string& value) {
  char padded[24];
  std::snprintf(padded, sizeof padded, "%-19s", label);
  out << padded << value << "\n";
}

} // namespace

int runInfo(const InfoOptions& options, const DataFolders& inis, std::ostream& out) {
  OpenedRom opened = openRom(options.rom, inis);
  const Game& game = opened.game;
  const RomHeader& header = game.header;
  try {
    line(out,
         "File:", opened.path.string() + " (" + std::to_string(opened.rom->size()) + " bytes)");
    line(out, "Title:", printable(header.title));
    line(out, "Game code:", printable(header.gameCode));
    line(out, "Version:", std::to_string(unsigned{header.version}));
    line(out, "Header check:",
         hexText(header.complement, 2) + (header.complement == header.expectedComplement
                                              ? " (matches)"
                                              : " (does not match: the header bytes give " +
                                                    hexText(header.expectedComplement, 2) + ")"));
    line(out, "Offsets file:", game.offsetsFile.string());
    line(out, "Tables file:",
         game.tablesFile.empty() ? "(none: names come from the list files)"
                                 : game.tablesFile.string());
    line(out, "Base stats:", hexText(game.starts.baseStats));
    line(out, "Evolutions:", hexText(game.starts.evolutions));
    line(out, "Learnset pointers:", hexText(game.starts.learnsetPointers));
    line(out, "TM/HM:", hexText(game.starts.tmHm));

    const GameNames names = namesFor(opened, inis, true);
    for (const NamesOrigin& origin : names.origins) {
      std::string label = origin.kind + ":";
      label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
      line(out, label.c_str(),
           origin.fromRom ? hexText(origin.start) : "list files (" + origin.note + ")");
    }

    const std::uint32_t crc = fileCrc32(*opened.rom);
    const std::optional<std::string> dump = publishedDump(crc);
    line(out, "CRC-32:",
         crcText(crc) + (dump ? " (a clean dump of " + *dump + ")" : " (no published clean dump)"));

    const std::vector<SpeciesRecord> species = readAllSpecies(opened, false);
    std::size_t problemCount = 0;
    std::string firstProblem;
    for (const SpeciesRecord& record : species) {
      const std::vector<std::string> problems = speciesDataProblems(record, names.types.size());
      if (!problems.empty() && firstProblem.empty())
        firstProblem = "species " + std::to_string(record.id) + ": " + problems.front();
      problemCount += problems.size();
    }
    line(out, "Species data:",
         problemCount == 0 ? "looks like species data (species 1 to 411)"
                           : std::to_string(problemCount) + " problems, the first " + firstProblem);

    if (pointsToBaseStats(header.gameCode) && opened.rom->holds(baseStatsPointerOffset, 4)) {
      const std::uint32_t pointer = opened.rom->readDword(baseStatsPointerOffset);
      const std::int64_t target = std::int64_t{pointer} - cartridgeAddress;
      line(out, "Word at 0x1BC:",
           hexText(pointer, 8) +
               (target == game.starts.baseStats
                    ? " (the base-stats table of the offsets file)"
                    : " (the tables were moved, as a hack does: base stats now at " +
                          hexText(target) + ", not " + hexText(game.starts.baseStats) + ")"));
    }
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
  return 0;
}

} // namespace vendrel::cli
