#include "cli/FurtherDiff.h"

#include "cli/ValueText.h"

#include <algorithm>

namespace vendrel::cli {

namespace {

std::string movesText(const GameNames& names, const std::vector<std::uint16_t>& moves) {
  std::string text;
  for (const std::uint16_t move : moves)
    text += (text.empty() ? "" : ", ") + valueCell(names, learnsetWordFields[1], move);
  return text.empty() ? "none" : text;
}

std::string shownText(const std::string& text) {
  std::string shown = "\"";
  for (const char c : text)
    shown += c == '\n' ? std::string("\\n") : std::string(1, c);
  return shown + "\"";
}

} // namespace

FurtherValues furtherValuesOf(const Game& game, const GameNames& names, const FurtherTables& tables,
                              int species) {
  FurtherValues values;
  if (tables.tutors) {
    values.tutorTables = &*tables.tutors;
    values.tutors.emplace();
    for (int tutor = 0; tutor < tables.tutors->tutorCount(); ++tutor)
      values.tutors->push_back(tables.tutors->teaches(species, tutor));
    values.fixedTutors = fixedTutorsOf(game, species);
  }
  if (tables.eggMoves)
    values.eggMoves = tables.eggMoves->moves[static_cast<std::size_t>(species)];
  if (tables.pokedex) {
    values.pokedexFields = tables.pokedex->fields();
    const std::optional<int> national = pokedexEntryOf(names.nationalDex, species);
    if (national && static_cast<std::size_t>(*national) < tables.pokedex->entries.size())
      values.pokedex = pokedexValues(*tables.pokedex,
                                     tables.pokedex->entries[static_cast<std::size_t>(*national)]);
  }
  return values;
}

namespace {

const PokedexEntry* pokedexEntry(const GameNames& names, const PokedexTable& pokedex, int species) {
  const std::optional<int> national = pokedexEntryOf(names.nationalDex, species);
  if (!national || static_cast<std::size_t>(*national) >= pokedex.entries.size())
    return nullptr;
  return &pokedex.entries[static_cast<std::size_t>(*national)];
}

bool alikeEntries(const PokedexEntry* a, const PokedexEntry* b) {
  if (a == nullptr || b == nullptr)
    return a == b;
  return a->record == b->record && a->category == b->category &&
         a->description.text == b->description.text &&
         a->secondPage.has_value() == b->secondPage.has_value() &&
         (!a->secondPage || a->secondPage->text == b->secondPage->text);
}

} // namespace

bool furtherAlike(const Game& gameA, const Game& gameB, const GameNames& names,
                  const FurtherTables& a, const FurtherTables& b, int species) {
  const auto index = static_cast<std::size_t>(species);
  if (a.tutors.has_value() != b.tutors.has_value() ||
      a.eggMoves.has_value() != b.eggMoves.has_value() ||
      a.pokedex.has_value() != b.pokedex.has_value())
    return false;
  if (a.tutors && (a.tutors->moves.size() != b.tutors->moves.size() ||
                   !std::ranges::equal(a.tutors->row(species), b.tutors->row(species)) ||
                   fixedTutorsOf(gameA, species) != fixedTutorsOf(gameB, species)))
    return false;
  if (a.eggMoves && a.eggMoves->moves.at(index) != b.eggMoves->moves.at(index))
    return false;
  return !a.pokedex || (a.pokedex->entrySize == b.pokedex->entrySize &&
                        alikeEntries(pokedexEntry(names, *a.pokedex, species),
                                     pokedexEntry(names, *b.pokedex, species)));
}

std::vector<FieldChange> furtherChanges(const GameNames& names, const FurtherValues& a,
                                        const FurtherValues& b) {
  std::vector<FieldChange> changes;
  if (a.tutors && b.tutors)
    for (std::size_t tutor = 0; tutor < a.tutors->size() && tutor < b.tutors->size(); ++tutor)
      if ((*a.tutors)[tutor] != (*b.tutors)[tutor]) {
        const std::string key = tutorKey(*a.tutorTables, static_cast<int>(tutor));
        changes.push_back(
            {"tutors", key, key, (*a.tutors)[tutor] ? "1" : "0", (*b.tutors)[tutor] ? "1" : "0"});
      }
  if (a.eggMoves && b.eggMoves && *a.eggMoves != *b.eggMoves)
    changes.push_back({"eggMoves", "eggMoves", "egg moves", movesText(names, *a.eggMoves),
                       movesText(names, *b.eggMoves)});
  if (!a.pokedex || !b.pokedex || *a.pokedex == *b.pokedex)
    return changes;
  const PokedexValues& was = *a.pokedex;
  const PokedexValues& now = *b.pokedex;
  if (was.category != now.category)
    changes.push_back(
        {"pokedex", "category", "Category", shownText(was.category), shownText(now.category)});
  for (std::size_t field = 0; field < was.fields.size() && field < now.fields.size(); ++field)
    if (was.fields[field] != now.fields[field])
      changes.push_back({"pokedex", std::string(a.pokedexFields[field].key),
                         std::string(a.pokedexFields[field].caption),
                         std::to_string(was.fields[field]), std::to_string(now.fields[field])});
  if (was.description != now.description)
    changes.push_back({"pokedex", "description", "Description", shownText(was.description),
                       shownText(now.description)});
  if (was.secondPage != now.secondPage)
    changes.push_back({"pokedex", "description2", "Description 2",
                       shownText(was.secondPage.value_or("")),
                       shownText(now.secondPage.value_or(""))});
  return changes;
}

std::vector<std::pair<std::int64_t, std::int64_t>> furtherRanges(const FurtherTables& tables) {
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  if (tables.tutors) {
    if (tables.tutors->movesKnown)
      ranges.emplace_back(tables.tutors->movesStart,
                          tables.tutors->movesStart +
                              2 * std::int64_t{tables.tutors->tutorCount()});
    ranges.emplace_back(tables.tutors->bitsStart,
                        tables.tutors->bitsOffset(tables.tutors->speciesCount));
  }
  if (tables.eggMoves)
    ranges.emplace_back(tables.eggMoves->start,
                        tables.eggMoves->start + 2 * std::int64_t{tables.eggMoves->length});
  if (tables.pokedex) {
    ranges.emplace_back(tables.pokedex->start, tables.pokedex->entryOffset(static_cast<int>(
                                                   tables.pokedex->entries.size())));
    for (const Extent& text : tables.pokedex->textExtents())
      ranges.emplace_back(text.first, text.end);
  }
  return ranges;
}

} // namespace vendrel::cli
