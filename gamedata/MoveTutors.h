#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/RomLayout.h"
#include "gamedata/RomSource.h"
#include "gamedata/TablePlan.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel {

// The move tutors of a game: the list of what each tutor teaches and, per internal species,
// the row of bits saying which tutors teach it (bit n for tutor n, low byte first).
struct TutorTables {
  std::int64_t movesStart = 0;
  std::int64_t bitsStart = 0;
  int bitsSize = 0;                 // bytes of one species' row: 2, 4 or 16
  int speciesCount = 0;             // rows from bitsStart
  std::vector<std::uint16_t> moves; // tutor n teaches moves[n]; 0 where the list is not known
  bool movesKnown = true;         // false: an expansion's rows, whose tutor list no data file gives
  std::vector<std::uint8_t> rows; // every species' row as stored, one after another

  int tutorCount() const { return static_cast<int>(moves.size()); }
  bool teaches(int species, int tutor) const;
  std::span<const std::uint8_t> row(int species) const;
  std::int64_t bitsOffset(int species) const {
    return bitsStart + std::int64_t{bitsSize} * species;
  }
};

// Why a tutor list does not decode ("" when it does): every move is a move, none is 0.
std::string tutorMovesProblem(std::span<const std::uint8_t> list);
// Why a bit field table does not decode ("" when it does): species 0 has no tutor.
std::string tutorBitsProblem(std::span<const std::uint8_t> table, int recordSize);

// Reads both tables where the game (with its found starts) puts them; nothing when the game
// has no move tutors or no start is known. With a layout, its rows (2, 4 or 16 bytes) for each
// of its species: with the game's width they name the tutors of the game's list, otherwise
// each bit is a tutor whose move no data file gives (the list is not read). Rows of another
// width are refused, and tables outside the file, with GameDataError.
std::optional<TutorTables> readTutors(RomSource& rom, const Game& game,
                                      const RomLayout* layout = nullptr);

// A tutor move that FireRed and LeafGreen teach by their code, to species it names, and not by
// the table: it is never a bit.
struct FixedTutor {
  std::string_view name; // as the game's move names hold it
  std::uint16_t move;    // the move id
};
inline constexpr std::array<FixedTutor, 3> fixedTutors = {
    {{"FRENZY PLANT", 338}, {"BLAST BURN", 307}, {"HYDRO CANNON", 308}}};

// The fixed tutor moves of a species, in the order of fixedTutors: the species the tables file
// names for each (frenzy_plant_species, ...). Empty for the other games.
std::vector<std::uint16_t> fixedTutorsOf(const Game& game, int species);

// One species' tutors as an import gives them: a flag per tutor of the list, and the fixed
// tutors (which must stay what the game's code decides).
struct TutorEdit {
  int species = 0;
  std::vector<bool> tutors;
  std::vector<std::uint16_t> fixed;
};

// Sets and clears the bits of the edited species, keeping the row's other bits. A flag count
// other than the list's, or a change of the fixed tutors, is a problem.
TablePlan planTutorEdits(const Game& game, const TutorTables& read,
                         const std::vector<TutorEdit>& edits);

} // namespace vendrel
