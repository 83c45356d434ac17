/*
 * Derives from a RomLayout what other code needs to handle a ROM's species tables: field lists for
 * the rows, entry sizes, a comparison and a printable summary. Base-stats fields come from the
 * clean table with at most one byte redefined, while flag rows get generated one-bit fields. The
 * TM/HM and tutor lists share one generator, which takes its keys from static arrays and stops at
 * 128 flags.
 */
#include "gamedata/RomLayout.h"

#include "gamedata/GameFamily.h"

#include <array>

namespace vendrel {

namespace {

constexpr int longestRowBits = 128; // a 16-byte row

// "TM001" ... "TM128", "tutor001" ... : keys that outlive every field table made of them.
const std::array<std::string, longestRowBits>& numberedKeys(bool machines) {
  static const auto make = [](const char* prefix) {
    std::array<std::string, longestRowBits> keys;
    for (int i = 0; i < longestRowBits; ++i) {
      // Padding to three digits turns i = 0 into "001" and i = 127 into "128". A number of more
      // than three digits would make the unsigned 3 - size wrap round.
      const std::string number = std::to_string(i + 1);
      keys[static_cast<std::size_t>(i)] = prefix + std::string(3 - number.size(), '0') + number;
    }
    return keys;
  };
  static const std::array<std::string, longestRowBits> tms = make("TM");
  static const std::array<std::string, longestRowBits> tutors = make("tutor");
  return machines ? tms : tutors;
}

std::vector<Field> flagFields(int count, bool machines) {
  std::vector<Field> fields;
  // Flags run from the lowest bit of the first byte: bit 10 lies in byte 1 at shift 2 and gets the
  // key "TM011" or "tutor011". A count of 0 gives an empty list.
  for (int bit = 0; bit < count && bit < longestRowBits; ++bit) {
    const std::string& key = numberedKeys(machines)[static_cast<std::size_t>(bit)];
    fields.push_back({key, key, bit / 8, 1, bit % 8, 1, Coding::Flag});
  }
  return fields;
}

} // namespace

int RomLayout::machineFlags() const {
  return tmMoves.empty() ? machineCount : static_cast<int>(tmMoves.size());
}

RomLayout cleanLayout(std::string_view gameCode) {
  RomLayout layout;
  RomHeader header;
  // Only the game code matters here; the other shapes keep the struct's defaults, which are the
  // clean ones.
  header.gameCode = gameCode;
  layout.tutorRowSize = familyShape(gameFamily(header)).tutorBitsSize;
  return layout;
}

int learnsetEntryBytes(LearnsetFormat format) {
  switch (format) {
  case LearnsetFormat::Words2:
    return 2;
  case LearnsetFormat::Entries3:
    return 3;
  case LearnsetFormat::Entries4:
    return 4;
  }
  // Reached only by a value that is none of the enumerators, which then counts as Words2, as in
  // learnsetFormatName.
  return 2;
}

std::string_view learnsetFormatName(LearnsetFormat format) {
  switch (format) {
  case LearnsetFormat::Words2:
    return "2-byte words";
  case LearnsetFormat::Entries3:
    return "3-byte entries";
  case LearnsetFormat::Entries4:
    return "4-byte entries";
  }
  return "2-byte words";
}

std::vector<Field> baseStatsFieldsOf(const RomLayout& layout) {
  // Works on a copy, so the shared clean table keeps its own field at 0x1A.
  std::vector<Field> fields(baseStatsFields.begin(), baseStatsFields.end());
  if (layout.hiddenAbility)
    for (Field& field : fields)
      if (field.offset == 0x1A)
        field = {"ability3", "Hidden ability", 0x1A, 1, 0, 8, Coding::Ability};
  return fields;
}

std::vector<Field> tmHmFieldsOf(const RomLayout& layout) {
  // Both conditions count: 8-byte rows that come with a TM move list still get numbered flags, one
  // per listed move.
  if (layout.tmHmRowSize == tmHmSize && layout.tmMoves.empty())
    return {tmHmFields().begin(), tmHmFields().end()};
  return flagFields(layout.machineFlags(), true);
}

std::vector<Field> tutorFieldsOf(const RomLayout& layout) {
  return flagFields(layout.tutorRowSize * 8, false);
}

bool sameLayoutShapes(const RomLayout& a, const RomLayout& b) {
  // The TM lists are compared by length alone, because the length sets the number of flag fields;
  // the moves themselves may differ.
  return a.speciesCount == b.speciesCount && a.evolutionsPerSpecies == b.evolutionsPerSpecies &&
         a.learnsetFormat == b.learnsetFormat && a.tmHmRowSize == b.tmHmRowSize &&
         a.tutorRowSize == b.tutorRowSize && a.hiddenAbility == b.hiddenAbility &&
         a.tmMoves.size() == b.tmMoves.size() && a.isClean() == b.isClean();
}

std::string layoutText(const RomLayout& layout) {
  std::string text = layout.expanded ? "expanded (" + layout.expandedBecause + ")" : "clean";
  text += ": " + std::to_string(layout.speciesCount) + " species, " +
          std::to_string(layout.evolutionsPerSpecies) + " evolutions per species, learnsets in " +
          (layout.learnsetFormatDecided ? std::string(learnsetFormatName(layout.learnsetFormat))
                                        : std::string("an undecided format")) +
          ", TM/HM rows of " + std::to_string(layout.tmHmRowSize) + " bytes";
  if (!layout.tmMoves.empty())
    text += " (" + std::to_string(layout.tmMoves.size()) + " machines)";
  text += layout.tutorRowSize > 0
              ? ", tutor rows of " + std::to_string(layout.tutorRowSize) + " bytes"
              : ", no tutor table";
  text += layout.hiddenAbility ? ", a hidden ability" : ", no hidden ability";
  return text;
}

} // namespace vendrel
