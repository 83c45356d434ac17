#include "cli/ReportPage.h"
#include "cli/ReportTemplate.h"

#include <kainjow/mustache.hpp>

#include <stdexcept>

namespace vendrel::cli {

namespace {

using Data = kainjow::mustache::data;

Data listOf(const std::vector<Data>& items) {
  Data list{Data::type::list};
  for (const Data& item : items)
    list.push_back(item);
  return list;
}

Data textList(const std::vector<std::string>& texts) {
  std::vector<Data> items;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    Data item;
    item.set("text", texts[i]);
    item.set("last", i + 1 == texts.size());
    items.push_back(item);
  }
  return listOf(items);
}

// The width of a stat's bar: its share of 255 in whole per cent.
std::string barWidth(int value) {
  return std::to_string(value * 100 / 255);
}

// "#25". Texts are appended, not concatenated: GCC 12 misreads "#" + text as an overlapping
// copy.
std::string dexText(const std::optional<int>& number) {
  if (!number)
    return "(no national number)";
  std::string text = "#";
  text.append(std::to_string(*number));
  return text;
}

Data rowData(const ReportRow& row, bool comparing) {
  Data data;
  data.set("key", row.key);
  data.set("caption", row.caption);
  data.set("from", row.from);
  data.set("to", row.to);
  data.set("changed", comparing);
  return data;
}

Data speciesData(const ReportSpecies& species, bool comparing) {
  Data data;
  data.set("id", std::to_string(species.id));
  data.set("name", species.name);
  data.set("types", species.typesText);
  data.set("dex", dexText(species.nationalDex));
  data.set("hasPicture", !species.pictureUri.empty());
  data.set("picture", species.pictureUri);
  data.set("changed", comparing);
  std::vector<Data> stats;
  int totalFrom = 0, totalTo = 0;
  for (const ReportStat& stat : species.stats) {
    Data item;
    item.set("key", stat.key);
    item.set("caption", stat.caption);
    item.set("from", std::to_string(stat.from));
    item.set("to", std::to_string(stat.to));
    item.set("fromWidth", barWidth(stat.from));
    item.set("toWidth", barWidth(stat.to));
    item.set("changed", stat.from != stat.to);
    stats.push_back(item);
    totalFrom += stat.from;
    totalTo += stat.to;
  }
  data.set("stats", listOf(stats));
  data.set("totalFrom", std::to_string(totalFrom));
  data.set("totalTo", std::to_string(totalTo));
  data.set("totalChanged", totalFrom != totalTo);
  std::vector<Data> rows, evolutions, learnset, moveLists;
  for (const ReportRow& row : species.rows)
    rows.push_back(rowData(row, comparing));
  for (const ReportRow& row : species.evolutions)
    evolutions.push_back(rowData(row, comparing));
  for (const ReportLearnMove& move : species.learnset) {
    Data item;
    item.set("change", move.change.empty() ? "move" : move.change);
    item.set("move", move.move);
    item.set("fromLevel", std::to_string(move.fromLevel));
    item.set("toLevel", std::to_string(move.toLevel));
    item.set("added", move.change == "added");
    item.set("removed", move.change == "removed");
    item.set("moved", move.change == "moved");
    item.set("whole", move.change.empty());
    learnset.push_back(item);
  }
  for (const ReportMoveList& list : species.moveLists) {
    Data item;
    item.set("key", list.key);
    item.set("title", list.title);
    item.set("changed", comparing);
    item.set("hasGained", !list.gained.empty());
    item.set("gained", textList(list.gained));
    item.set("hasLost", !list.lost.empty());
    item.set("lost", textList(list.lost));
    item.set("hasAll", !list.all.empty());
    item.set("all", textList(list.all));
    moveLists.push_back(item);
  }
  data.set("hasRows", !rows.empty());
  data.set("rows", listOf(rows));
  data.set("hasEvolutions", !evolutions.empty());
  data.set("evolutions", listOf(evolutions));
  data.set("hasLearnset", !learnset.empty());
  data.set("learnset", listOf(learnset));
  data.set("moveLists", listOf(moveLists));
  return data;
}

} // namespace

std::string renderReport(const ReportPage& page) {
  const bool comparing = !page.againstName.empty();
  Data data;
  data.set("title",
           comparing ? "Species changes of " + page.romName : "Species of " + page.romName);
  data.set("romName", page.romName);
  data.set("againstName", page.againstName);
  data.set("gameTitle", page.gameTitle);
  data.set("comparing", comparing);
  data.set("changedCount", std::to_string(page.species.size()));
  data.set("speciesRead", std::to_string(page.speciesRead));
  std::vector<Data> largest;
  for (const ReportStatChange& change : page.largestChanges) {
    Data item;
    const int delta = change.to - change.from;
    item.set("id", std::to_string(change.id));
    item.set("name", change.name);
    item.set("caption", change.caption);
    item.set("from", std::to_string(change.from));
    item.set("to", std::to_string(change.to));
    std::string deltaText = delta > 0 ? "+" : "";
    deltaText.append(std::to_string(delta));
    item.set("delta", deltaText);
    item.set("direction", delta > 0 ? "up" : "down");
    largest.push_back(item);
  }
  data.set("hasLargest", !largest.empty());
  data.set("largest", listOf(largest));
  std::vector<Data> notes, species;
  for (const std::string& note : page.notes) {
    Data item;
    item.set("text", note);
    notes.push_back(item);
  }
  data.set("notes", listOf(notes));
  for (const ReportSpecies& shown : page.species)
    species.push_back(speciesData(shown, comparing));
  data.set("species", listOf(species));

  kainjow::mustache::mustache page_template{std::string(reportTemplate())};
  if (!page_template.is_valid())
    throw std::logic_error("the report template does not parse: " + page_template.error_message());
  std::string html;
  page_template.render(data, [&html](const std::string& text) { html += text; });
  return html;
}

} // namespace vendrel::cli
