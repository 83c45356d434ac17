/*
 * Turns a finished ReportPage into HTML with two mustache templates. Each species is made into a
 * data tree and rendered to markup of its own, and the joined markup then enters the tree of the
 * whole page as one value. Whether two images are compared is read from againstName alone and
 * handed down to the species and row builders. A mustache section can test only whether a value is
 * there or true, so the trees carry flags beside their texts and lists.
 */
#include "cli/ReportPage.h"
#include "cli/ReportTemplate.h"

#include <kainjow/mustache.hpp>

#include <stdexcept>

namespace vendrel::cli {

namespace {

using Data = kainjow::mustache::data;

// Values go into their objects by move (operator[] and move assignment): the library's set and
// push_back copy a whole tree, which for the page's hundreds of species costs more than the
// rendering itself.
Data textList(const std::vector<std::string>& texts) {
  // A Data made without a type is an object, so a list has to be asked for.
  Data list{Data::type::list};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    Data item;
    item["text"] = Data(texts[i]);
    // Of three texts only the third gets true; mustache gives a template no index by which to find
    // the final item.
    item["last"] = Data(i + 1 == texts.size());
    list.push_back(item);
  }
  return list;
}

// The width of a stat's bar: its share of 255 in whole per cent.
std::string barWidth(int value) {
  // Multiplied before it is divided, as value / 255 in whole numbers would be 0 for anything below
  // 255. A stat of 100 gives 10000 / 255 = 39, one of 255 gives 100.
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
  data["key"] = Data(row.key);
  data["caption"] = Data(row.caption);
  data["from"] = Data(row.from);
  data["to"] = Data(row.to);
  // Holds for every row of a comparison without looking at from and to, unlike the stats in
  // speciesData, where each pair is compared.
  data["changed"] = Data(comparing);
  return data;
}

Data speciesData(const ReportSpecies& species, bool comparing) {
  Data data;
  data["id"] = Data(std::to_string(species.id));
  data["name"] = Data(species.name);
  data["types"] = Data(species.typesText);
  data["dex"] = Data(dexText(species.nationalDex));
  data["hasPicture"] = Data(!species.pictureUri.empty());
  data["picture"] = Data(species.pictureUri);
  data["changed"] = Data(comparing);
  Data stats{Data::type::list};
  int totalFrom = 0, totalTo = 0;
  for (const ReportStat& stat : species.stats) {
    Data item;
    item["key"] = Data(stat.key);
    item["caption"] = Data(stat.caption);
    item["from"] = Data(std::to_string(stat.from));
    item["to"] = Data(std::to_string(stat.to));
    item["fromWidth"] = Data(barWidth(stat.from));
    item["toWidth"] = Data(barWidth(stat.to));
    item["changed"] = Data(stat.from != stat.to);
    stats.push_back(item);
    totalFrom += stat.from;
    totalTo += stat.to;
  }
  data["stats"] = std::move(stats);
  data["totalFrom"] = Data(std::to_string(totalFrom));
  data["totalTo"] = Data(std::to_string(totalTo));
  // Compares the sums, so changes that cancel out leave it false: one stat up by 10 and another
  // down by 10 are both marked, the total is not.
  data["totalChanged"] = Data(totalFrom != totalTo);
  Data rows{Data::type::list}, evolutions{Data::type::list}, learnset{Data::type::list},
      moveLists{Data::type::list};
  for (const ReportRow& row : species.rows)
    rows.push_back(rowData(row, comparing));
  for (const ReportRow& row : species.evolutions)
    evolutions.push_back(rowData(row, comparing));
  for (const ReportLearnMove& move : species.learnset) {
    Data item;
    // An empty change stands for an entry of a full learnset, not of a comparison; it gets the key
    // "move" here and the flag "whole" below.
    item["change"] = Data(move.change.empty() ? "move" : move.change);
    item["move"] = Data(move.move);
    item["fromLevel"] = Data(std::to_string(move.fromLevel));
    item["toLevel"] = Data(std::to_string(move.toLevel));
    // One flag for each kind of change, since a template cannot compare a text with "added".
    item["added"] = Data(move.change == "added");
    item["removed"] = Data(move.change == "removed");
    item["moved"] = Data(move.change == "moved");
    item["whole"] = Data(move.change.empty());
    learnset.push_back(item);
  }
  for (const ReportMoveList& list : species.moveLists) {
    Data item;
    item["key"] = Data(list.key);
    item["title"] = Data(list.title);
    item["changed"] = Data(comparing);
    item["hasGained"] = Data(!list.gained.empty());
    item["gained"] = (textList(list.gained));
    item["hasLost"] = Data(!list.lost.empty());
    item["lost"] = (textList(list.lost));
    item["hasAll"] = Data(!list.all.empty());
    item["all"] = (textList(list.all));
    moveLists.push_back(item);
  }
  // The flags let a heading appear once, where a section over the list would repeat it for each
  // item. Each must be taken before the move that follows it, which takes the list's content away.
  data["hasRows"] = Data(rows.is_non_empty_list());
  data["rows"] = std::move(rows);
  data["hasEvolutions"] = Data(evolutions.is_non_empty_list());
  data["evolutions"] = std::move(evolutions);
  data["hasLearnset"] = Data(learnset.is_non_empty_list());
  data["learnset"] = std::move(learnset);
  data["moveLists"] = std::move(moveLists);
  return data;
}

kainjow::mustache::mustache parsed(std::string_view text) {
  kainjow::mustache::mustache parsedTemplate{std::string(text)};
  // The templates do not come from the user, so a failure to parse is an error in the program and
  // not a CliError.
  if (!parsedTemplate.is_valid())
    throw std::logic_error("the report template does not parse: " + parsedTemplate.error_message());
  return parsedTemplate;
}

} // namespace

std::string renderReport(const ReportPage& page) {
  const bool comparing = !page.againstName.empty();
  Data data;
  data.set("title",
           comparing ? "Species changes of " + page.romName : "Species of " + page.romName);
  data["romName"] = Data(page.romName);
  data["againstName"] = Data(page.againstName);
  data["gameTitle"] = Data(page.gameTitle);
  data["comparing"] = Data(comparing);
  data["changedCount"] = Data(std::to_string(page.species.size()));
  data["speciesRead"] = Data(std::to_string(page.speciesRead));
  Data largest{Data::type::list};
  for (const ReportStatChange& change : page.largestChanges) {
    Data item;
    const int delta = change.to - change.from;
    item["id"] = Data(std::to_string(change.id));
    item["name"] = Data(change.name);
    item["caption"] = Data(change.caption);
    item["from"] = Data(std::to_string(change.from));
    item["to"] = Data(std::to_string(change.to));
    // to_string writes a minus but no plus: 45 to 60 gives "+15", 60 to 45 gives "-15". A delta of
    // 0 does not come from largestStatChanges, which drops equal pairs, so "down" below means a
    // real loss.
    std::string deltaText = delta > 0 ? "+" : "";
    deltaText.append(std::to_string(delta));
    item["delta"] = Data(deltaText);
    item["direction"] = Data(delta > 0 ? "up" : "down");
    largest.push_back(item);
  }
  data["hasLargest"] = Data(largest.is_non_empty_list());
  data["largest"] = std::move(largest);
  Data notes{Data::type::list};
  for (const std::string& note : page.notes) {
    Data item;
    item["text"] = Data(note);
    notes.push_back(item);
  }
  data["notes"] = std::move(notes);

  // Parsed once and rendered for each species in turn, so that only one species' tree is in memory
  // at a time.
  kainjow::mustache::mustache speciesPage = parsed(speciesTemplate());
  std::string articles;
  for (const ReportSpecies& shown : page.species)
    speciesPage.render(speciesData(shown, comparing),
                       [&articles](const std::string& text) { articles += text; });
  // This is finished markup, so the page template has to insert it with an unescaped tag; a plain
  // one would turn its angle brackets into text.
  data["species"] = Data(articles);
  std::string html;
  parsed(reportTemplate()).render(data, [&html](const std::string& text) { html += text; });
  return html;
}

} // namespace vendrel::cli
