// The checks of values the CSV and JSON readers share: numbers and names against their
// ranges and lists, species rows, learnsets as a whole, row keys given twice, the game.

#include "cli/ImportEdits.h"

#include "cli/JsonInput.h"
#include "cli/ShownText.h"
#include "cli/ValueText.h"
#include "platform/Windows1252.h"

#include <algorithm>

namespace vendrel::cli {

namespace {

// "a level", "an item": the article the kind of value takes.
std::string withArticle(std::string_view what) {
  // Goes by the first letter alone, and only by lower-case vowels: "item" gives "an item", "level"
  // gives "a level".
  const bool vowel =
      !what.empty() && std::string_view("aeiou").find(what.front()) != std::string_view::npos;
  return (vowel ? "an " : "a ") + std::string(what);
}

// The number of a text of digits only, tooLarge past 32 bits; nothing for any other text.
constexpr std::uint64_t tooLarge = std::uint64_t{1} << 32;
// Leading zeros are allowed, so "007" is 7. Signs, spaces and an empty text are not numbers, and
// callers then try the text as a name.
std::optional<std::uint64_t> wholeNumber(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  std::uint64_t value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9')
      return std::nullopt;
    // Capping at every digit keeps the sum far below 64 bits however long the text is:
    // "99999999999" stops at 4294967296 and stays there.
    value = std::min(value * 10 + static_cast<std::uint64_t>(digit - '0'), tooLarge);
  }
  return value;
}

// How many numbers a name stands for in a list, and the first of them.
struct NamedNumbers {
  // `first` settles a value only when count is 1. With 0 or several matches the name is unknown or
  // ambiguous.
  std::size_t count = 0;
  std::uint32_t first = 0;
};

// These words go into problem messages, after an article or before a number, so they are lower
// case and singular. Codings without a case of their own fall back to "value".
const char* codingWhat(Coding coding) {
  switch (coding) {
  case Coding::Type:
    return "type";
  case Coding::Item:
    return "item";
  case Coding::Ability:
    return "ability";
  case Coding::GrowthRate:
    return "growth rate";
  case Coding::EggGroup:
    return "egg group";
  case Coding::BodyColour:
    return "body colour";
  case Coding::GenderRatio:
    return "gender ratio";
  case Coding::Species:
    return "species";
  case Coding::Move:
    return "move";
  case Coding::EvolutionMethod:
    return "evolution method";
  default:
    return "value";
  }
}

// Whether text gives `current` as number() reads it: its digits, or its list's name of current
// when no other number has that name (a cell of the export names a value so).
template <class List>
bool namesCurrent(std::string_view text, const List& listOf, std::uint32_t current) {
  // Digits are always read as a number, never as a name, and the list is not even asked for then.
  if (const std::optional<std::uint64_t> number = wholeNumber(text))
    return *number == current;
  const NameList* const list = listOf();
  if (list == nullptr || text.empty())
    return false;
  const std::string* const name = list->name(current);
  // A name that two numbers share does not prove that current is meant, so such a cell goes on to
  // the full check.
  return name != nullptr && *name == text && list->hasUniqueName(current);
}

} // namespace

// Builds the place for a message on demand. With a parent it climbs the chain and yields a JSON
// path; without one it names the text, then the row and column where given. Row 0 stands for no
// row.
std::string Where::text() const {
  if (parent_ != nullptr)
    return element_ ? parent_->text() + "/" + std::to_string(row_)
                    : jsonPointer(parent_->text(), key_);
  std::string text = *text_;
  if (row_ != 0)
    text.append(": row ").append(std::to_string(row_));
  if (column_ != nullptr)
    text.append(", column ").append(inQuotes(*column_));
  return text;
}

// A JSON list element is named by its path, such as place/3, and a table row by the row wording of
// Where.
std::string SpeciesEditor::LearnsetRow::text() const {
  return element ? *place + "/" + std::to_string(row) : Where(*place, row).text();
}

// Wraps the names in a function, so both constructors share one path. The lambda keeps a
// reference, so otherNames must outlive the editor's use of it.
SpeciesEditor::SpeciesEditor(const GameNames& names, const GameNames& otherNames, bool namesFromRom,
                             const Game& game, std::vector<SpeciesRecord> species)
    : SpeciesEditor(
          names, [&otherNames]() -> const GameNames& { return otherNames; }, namesFromRom, game,
          std::move(species)) {}

// The other names come through a function that is called only when a text has to be looked up in
// them. original_ takes a copy before edited_ takes over the vector, and learnsetGiven_ needs the
// size of edited_. Members are initialised in the order of their declaration, so that order in the
// class matters.
SpeciesEditor::SpeciesEditor(const GameNames& names, std::function<const GameNames&()> otherNames,
                             bool namesFromRom, const Game& game,
                             std::vector<SpeciesRecord> species)
    : names_(names), otherNames_(std::move(otherNames)), namesFromRom_(namesFromRom), game_(game),
      original_(species), edited_(std::move(species)), learnsetGiven_(edited_.size(), false) {}

// Ends the editor's work: edited_ is moved out, so no row may be applied after this call.
std::vector<SpeciesRecord> SpeciesEditor::takeEdited() {
  // The map's nodes live in claimsMemory_, so the map is emptied before that memory is released.
  // The other way round it would still refer to memory given back.
  claims_ = std::pmr::unordered_map<std::uint64_t, Claim>(&claimsMemory_);
  claimsMemory_.release();
  claimPlaces_ = {};
  return std::move(edited_);
}

// Keeps the text of the first problemsListed problems but counts them all, so a badly broken file
// cannot fill memory with messages and the total still comes out right.
void SpeciesEditor::addProblem(std::string problem) {
  if (problems_.size() < problemsListed)
    problems_.push_back(std::move(problem));
  ++problemCount_;
}

// Indexes are built on first use and kept by the list's address. A list must therefore neither
// move nor change while the editor lives. The unique_ptr keeps a returned index in place when
// others are added.
const NameIndex& SpeciesEditor::indexOf(const NameList& list) {
  std::unique_ptr<NameIndex>& index = indexes_[&list];
  if (!index)
    index = std::make_unique<NameIndex>(list);
  return *index;
}

template <class OtherList>
std::optional<std::uint32_t>
SpeciesEditor::valueOfName(std::string_view text, const NameList& list, const OtherList& otherList,
                           std::uint32_t current, std::string_view what, const Where& where) {
  // A name of what the ROM holds changes nothing, whatever the other names make of it.
  const std::optional<std::uint32_t> exact = list.valueOf(text);
  if (exact && *exact == current)
    return current;
  // A name that one number has exactly stands for it alone; else its loose matches count.
  const auto numbersOf = [&](const NameList& names, std::optional<std::uint32_t> exactly) {
    // An exact match skips the index, so loose matches with other entries cannot make an exact
    // name ambiguous.
    if (exactly)
      return NamedNumbers{1, *exactly};
    const std::vector<std::uint32_t> found = indexOf(names).numbersOf(text);
    return NamedNumbers{found.size(), found.empty() ? 0 : found.front()};
  };
  const NamedNumbers given = numbersOf(list, exact);
  if (given.count == 1 && given.first == current)
    return current;
  // Asked for only now, after the game's own names failed to give the current value, since this
  // call may have to fetch the other names first.
  const NameList* const others = otherList();
  const NamedNumbers other =
      others != nullptr ? numbersOf(*others, others->valueOf(text)) : NamedNumbers{};
  // The own names win when the other ones say the same or nothing clear: 5 here and none, several
  // or 5 there gives 5.
  if (given.count == 1 && (other.count != 1 || other.first == given.first))
    return given.first;
  // The other names decide alone only if the own list has no match at all. Several matches in the
  // own list end in the problem below, even if the other list has just one.
  if (given.count == 0 && other.count == 1)
    return other.first;
  // Both kinds of names give one number, and the numbers differ, say 5 and 7. If the ROM holds 7,
  // the cell keeps it; with any other value there is no telling which is meant, so the number is
  // asked for.
  if (given.count == 1) {
    // A cell that names what the ROM holds by either kind of names changes nothing.
    if (given.first == current || other.first == current)
      return current;
    const char* const mine = namesFromRom_ ? "the ROM's names" : "the list files";
    const char* const theirs = namesFromRom_ ? "the list files" : "the ROM's names";
    addProblem(where.text() + ": " + inQuotes(text) + " is " + std::string(what) + " " +
               std::to_string(given.first) + " by " + mine + " but " + std::string(what) + " " +
               std::to_string(other.first) + " by " + theirs + "; give the number");
    return std::nullopt;
  }
  addProblem(where.text() + ": " + inQuotes(text) + " is no " + std::string(what) +
             " name of this game's list (or names more than one; give the number then)");
  return std::nullopt;
}

// For callers that already hold the other list, or have none: the pointer is wrapped in a function
// to suit numberOf.
std::optional<std::uint32_t> SpeciesEditor::number(std::string_view text, const NameList* list,
                                                   const NameList* otherList, std::uint32_t lowest,
                                                   std::uint32_t highest, std::uint32_t current,
                                                   std::string_view what, const Where& where) {
  return numberOf(
      text, list, [otherList] { return otherList; }, lowest, highest, current, what, where);
}

// Turns a cell's text into a number within lowest to highest. Nothing comes back only after a
// problem was added, so callers need not report it again.
template <class OtherList>
std::optional<std::uint32_t>
SpeciesEditor::numberOf(std::string_view text, const NameList* list, const OtherList& otherList,
                        std::uint32_t lowest, std::uint32_t highest, std::uint32_t current,
                        std::string_view what, const Where& where) {
  std::optional<std::uint32_t> value;
  if (const std::optional<std::uint64_t> parsed = wholeNumber(text)) {
    // The replaced number never shows: the range problem below quotes the text as it was given.
    value = *parsed < tooLarge ? static_cast<std::uint32_t>(*parsed)
                               : noValue - 1; // too large: past every range
  } else if (list != nullptr) {
    value = valueOfName(text, *list, otherList, current, what, where);
    if (!value)
      return std::nullopt;
  } else {
    addProblem(where.text() + ": " + inQuotes(text) + " is not a whole number");
    return std::nullopt;
  }
  // What the ROM holds always passes; an entry the ROM lacks holds nothing to pass.
  if (*value == current && current != noValue)
    return value;
  if (*value < lowest || *value > highest) {
    addProblem(where.text() + ": " + inQuotes(text) + " is not " + withArticle(what) + " from " +
               std::to_string(lowest) + " to " + std::to_string(highest));
    return std::nullopt;
  }
  return value;
}

std::optional<std::uint32_t> SpeciesEditor::value(std::string_view text, const Field& field,
                                                  std::uint32_t current, std::uint32_t method,
                                                  const Where& where, std::string_view valueWord) {
  // Most cells give what the ROM holds, which passes every check below: known at once.
  if (current != noValue && namesCurrent(
                                text, [&] { return namesOfField(names_, field, method); }, current))
    return current;
  // Without an item count from the game's tables, the length of the name list stands in for it.
  const std::uint32_t itemCount = static_cast<std::uint32_t>(
      game_.tables.itemCount.value_or(static_cast<std::int64_t>(names_.items.size())));
  if (field.coding == Coding::EvolutionParameter) {
    // The evolution method decides what the parameter means, so the caller has to pass the method
    // that the row will end up with, not one it replaces.
    switch (evolutionParameterKind(method)) {
    case EvolutionParameterKind::Level:
      return number(text, nullptr, nullptr, 1, 100, current, "level", where);
    case EvolutionParameterKind::Item:
      // Item ids run from 0 to itemCount - 1. With no items the limit is 0, because 0 - 1 in
      // unsigned arithmetic would allow every number.
      return numberOf(
          text, &names_.items, [&] { return &otherNames_().items; }, 0,
          itemCount == 0 ? 0 : itemCount - 1, current, "item", where);
    case EvolutionParameterKind::Beauty:
      return number(text, nullptr, nullptr, 0, 255, current, "beauty value", where);
    case EvolutionParameterKind::None:
      return current; // these methods take no parameter: kept as read
    }
  }
  const NameList* const list = namesOfField(names_, field, method);
  // Starts from what the field can hold and narrows it to entries that exist: a list of 18 names
  // allows 0 to 17 at most. Species take lastSpeciesId_ instead, and for gender ratios the list's
  // length sets no limit.
  std::uint32_t highest = field.largest();
  if (field.coding == Coding::Item)
    highest = std::min(highest, itemCount == 0 ? 0 : itemCount - 1);
  else if (field.coding == Coding::Species)
    highest = lastSpeciesId_;
  else if (list != nullptr && list->size() > 0 && field.coding != Coding::GenderRatio)
    highest = std::min(highest, static_cast<std::uint32_t>(list->size() - 1));
  const bool plain =
      field.coding == Coding::Number || field.coding == Coding::Raw || field.coding == Coding::Flag;
  // Types, items, moves and abilities may come by the names of either kind.
  const bool eitherNames = field.coding == Coding::Type || field.coding == Coding::Item ||
                           field.coding == Coding::Move || field.coding == Coding::Ability;
  // For other codings this gives no list and leaves otherNames_ uncalled, so names that are not
  // needed are not fetched.
  const auto otherList = [&] {
    return eitherNames ? namesOfField(otherNames_(), field, method) : nullptr;
  };
  return numberOf(text, list, otherList, 0, highest, current,
                  plain ? (valueWord.empty() ? "number" : valueWord) : codingWhat(field.coding),
                  where);
}

bool SpeciesEditor::recordRead(const SpeciesRecord& species, bool read, std::string_view record,
                               const Where& where) {
  return recordRead(species.id, read, record, where);
}

// Passes `read` through, so callers can test and report in one step. A record that was not read
// has no known old bytes to compare an edit with.
bool SpeciesEditor::recordRead(int id, bool read, std::string_view record, const Where& where) {
  if (!read)
    addProblem(where.text() + ": the " + std::string(record) + " record of species " +
               std::to_string(id) + " cannot be read from the ROM, so it is not changed");
  return read;
}

// Compares texts, not numbers: "025" does not match 25. If the names hold no dex number for the
// species, only an empty cell passes.
bool SpeciesEditor::nationalDexKept(int id, std::string_view given, const Where& where) {
  const auto at = static_cast<std::size_t>(id);
  const std::string dex = at < names_.nationalDex.size() && names_.nationalDex[at]
                              ? std::to_string(*names_.nationalDex[at])
                              : std::string();
  if (given == dex)
    return true;
  addProblem(where.text() + ": the national dex number comes from the game's own table and is "
                            "not changed by an import");
  return false;
}

// The pointer leads into edited_, so changes made through it are the import itself. It is of no
// use after takeEdited.
SpeciesRecord* SpeciesEditor::speciesOfRow(std::string_view idText,
                                           std::optional<std::string_view> name,
                                           const Where& idWhere, const Where& where) {
  const std::optional<int> id = speciesIdOfRow(idText, name, idWhere, where);
  return id ? &edited_[static_cast<std::size_t>(*id)] : nullptr;
}

std::optional<int> SpeciesEditor::speciesIdOfRow(std::string_view idText,
                                                 std::optional<std::string_view> name,
                                                 const Where& idWhere, const Where& where) {
  std::uint32_t given = 0;
  const std::optional<std::uint64_t> number = wholeNumber(idText);
  // At most five characters, leading zeros included, so "000001" is refused although its number
  // would fit.
  const bool digits = number && idText.size() <= 5;
  if (digits)
    given = static_cast<std::uint32_t>(*number);
  if (!digits || given > lastSpeciesId_) {
    addProblem(idWhere.text() + ": " + inQuotes(idText) + " is no species id from 0 to " +
               std::to_string(lastSpeciesId_));
    return std::nullopt;
  }
  const int id = static_cast<int>(given);
  const std::string* const known = names_.species.name(given);
  const std::string_view expected =
      known != nullptr ? std::string_view(*known) : std::string_view();
  // The exact comparison comes first and spares the loose one for most unchanged names. A row
  // without a name is taken by its id alone.
  if (name && *name != expected && looseName(*name) != looseName(expected)) {
    addProblem(where.text() + ": the name " + inQuotes(*name) + " is not that of species " +
               std::to_string(id) + " (" + inQuotes(expected) +
               "); are the rows shifted or sorted, or the names of another game?");
    return std::nullopt;
  }
  return id;
}

// Replaces the whole learnset or nothing: the words are collected apart and handed over only when
// every row has passed. Rows left out are removed moves, so three rows for a list of five leave
// three, and no rows at all leave an empty list.
void SpeciesEditor::applyLearnset(const Sheet& sheet, SpeciesRecord& species,
                                  std::vector<LearnsetRow> rows, const Where& where) {
  const SpeciesRecord& read = original_[static_cast<std::size_t>(species.id)];
  if (!recordRead(read, read.learnsetRead, "learnset", where))
    return;
  if (!learnsetRowsInOrder(rows, species.id, where))
    return;
  const std::vector<const SheetColumn*> entryColumns = sheet.entryColumns();
  std::vector<std::uint16_t> words;
  words.reserve(rows.size());
  for (const LearnsetRow& row : rows) {
    // learnsetRowsInOrder has made sure that positions run from 1, so this cannot go below 0. An
    // index past the ROM's list means an added move.
    const std::size_t index = row.position - 1;
    const bool known = index < read.learnset.size();
    // row.values follows the order of entryColumns and must hold at least as many values as there
    // are columns.
    const bool complete = std::all_of(row.values.begin(), row.values.begin() + entryColumns.size(),
                                      [](const auto& value) { return value.has_value(); });
    if (!complete && !known) {
      std::string parts; // "level and move"
      for (std::size_t i = 0; i < entryColumns.size(); ++i)
        parts += (i == 0                         ? ""
                  : i + 1 == entryColumns.size() ? " and "
                                                 : ", ") +
                 std::string(entryColumns[i]->field->key);
      addProblem(row.text() + ": position " + std::to_string(row.position) + " is new, so its " +
                 parts + " cannot be left empty");
      return;
    }
    // The ROM's word with each value the row gives.
    std::uint16_t word = known ? read.learnset[index] : 0;
    // An empty cell keeps that part of the ROM's word. A value that is already there is not
    // written again, so unchanged parts keep their bits exactly.
    for (std::size_t i = 0; i < entryColumns.size(); ++i)
      if (row.values[i] && entryValue(*entryColumns[i]->field, word) != *row.values[i])
        word = withEntryValue(*entryColumns[i]->field, word, *row.values[i]);
    words.push_back(word);
  }
  species.learnset = std::move(words);
  // Recorded even if the rows repeat the ROM's list, since this marks learnsets that were given,
  // not ones that differ.
  learnsetGiven_[static_cast<std::size_t>(species.id)] = true;
}

// Sorts the rows in place, so the caller can afterwards use them as positions 1 to n.
bool SpeciesEditor::learnsetRowsInOrder(std::vector<LearnsetRow>& rows, int id,
                                        const Where& where) {
  const auto byPosition = [](const LearnsetRow& a, const LearnsetRow& b) {
    return a.position < b.position;
  };
  // The stable sort keeps rows with the same position in file order, so the one reported is the
  // later of them.
  if (!std::is_sorted(rows.begin(), rows.end(), byPosition)) // files give them in order
    std::stable_sort(rows.begin(), rows.end(), byPosition);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // After sorting, the row at index i must have position i + 1. Positions 1 and 3 fail at the
    // second row, where 2 was due.
    if (rows[i].position != i + 1) {
      addProblem(rows[i].text() + ": positions of species " + std::to_string(id) +
                 " must run from 1 without a gap or a repeat; position " + std::to_string(i + 1) +
                 (rows[i].position < i + 1 ? " is repeated" : " is missing"));
      return false;
    }
  }
  if (rows.size() >= static_cast<std::size_t>(longestLearnset)) {
    addProblem(where.text() + ": a learnset holds at most " + std::to_string(longestLearnset - 1) +
               " moves");
    return false;
  }
  return true;
}

// Notes that a row gives this part of a species and returns false if one did so before. The 0 for
// the place is only filled in by addClaim.
bool SpeciesEditor::claim(int sheet, int id, std::uint32_t part, const std::string& place,
                          std::size_t row, bool element) {
  return addClaim(sheet, id, part, place, Claim{0, row, element, false});
}

// The same check for data given inside a species' JSON object. Without an element the claim covers
// the member as a whole.
bool SpeciesEditor::claimMember(int sheet, int id, std::uint32_t part,
                                const std::string& speciesPlace,
                                std::optional<std::size_t> element) {
  return addClaim(sheet, id, part, speciesPlace,
                  Claim{0, element.value_or(0), element.has_value(), true});
}

bool SpeciesEditor::addClaim(int sheet, int id, std::uint32_t part, const std::string& place,
                             Claim claim) {
  const int group = sheet;
  // Packs sheet, species and part into one key: sheet 0, species 25, part 3 gives
  // 0x0001001900000003. The + 1 makes room for sheet -1, a claim on the species itself. An id must
  // fit 16 bits, or it would run into the sheet's bits.
  const std::uint64_t key =
      static_cast<std::uint64_t>(group + 1) << 48 | static_cast<std::uint64_t>(id) << 32 | part;
  // Rows mostly arrive grouped by place, so comparing with the last one is enough to store a long
  // path once for many claims. A place that comes back later is simply stored again.
  if (claimPlaces_.empty() || claimPlaces_.back() != place)
    claimPlaces_.push_back(place);
  claim.place = claimPlaces_.size() - 1;
  // emplace leaves an existing entry alone, so the first claim stays and each further repeat is
  // reported against it.
  const auto [found, added] = claims_.emplace(key, claim);
  if (added)
    return true;
  addProblem(claimText(group, claim) + ": species " + std::to_string(id) +
             (group < 0 ? std::string()
                        : ", " + sheets()[static_cast<std::size_t>(group)].rowKeyText(part) + ",") +
             " is given twice: here and at " + claimText(group, found->second));
  return false;
}

// Rebuilds the place from the few values a claim keeps. A member claim adds the sheet's member
// name, then "moves" for sheets with a row per list entry, then the element's number, as in
// place/member/moves/2.
std::string SpeciesEditor::claimText(int sheet, const Claim& claim) const {
  const std::string& place = claimPlaces_[claim.place];
  std::string text = claim.element || claim.member ? place : Where(place, claim.row).text();
  if (claim.member && sheet >= 0) {
    const Sheet& given = sheets()[static_cast<std::size_t>(sheet)];
    text = jsonPointer(text, given.member());
    if (given.rows == SheetRows::PerListEntry)
      text = jsonPointer(text, "moves");
  }
  if (claim.element)
    text.append("/").append(std::to_string(claim.row));
  return text;
}

// Sorted once per sheet and then reused. Growing the outer list can move the inner ones, so the
// reference should not be held across a call for another sheet. The pointers lead into the sheet's
// own table.
const std::vector<const Field*>& SpeciesEditor::fieldsByKey(const Sheet& sheet) {
  const auto index = static_cast<std::size_t>(sheetIndex(sheet));
  if (fieldsByKey_.size() <= index)
    fieldsByKey_.resize(index + 1);
  std::vector<const Field*>& fields = fieldsByKey_[index];
  if (fields.empty()) {
    for (const Field& field : sheet.table->fields)
      fields.push_back(&field);
    // Fields with the same key keep the table's order, so a search by key meets them in that
    // order.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const Field* a, const Field* b) { return a->key < b->key; });
  }
  return fields;
}

// Adds one problem for each file of another game. otherGame_ turns the check off, and the values
// are then still held to this game's ranges and names.
void SpeciesEditor::checkGame(const std::string& place, bool sameGame) {
  if (sameGame || otherGame_)
    return;
  addProblem(place + ": the file is of another game or version than the ROM (" +
             decodeWindows1252(game_.header.gameCode) + " version " +
             std::to_string(unsigned{game_.header.version}) +
             "); --other-game imports it all the same");
}

} // namespace vendrel::cli
