/*
 * Builds the whole HTML report by appending to one string. plainReport writes the heading, the
 * summary of a comparison and the notes, then has species add one article for each species, which
 * in turn leans on small helpers for rows, values and move names. Long fixed stretches are cut out
 * of cli::reportTemplate() by their markers, while the rest is repeated here as literals, so a
 * change to the template's markup has to be made here too or the two pages stop matching. Text
 * taken from the page goes through escaped; numbers are appended as they are.
 */
#include "bench/cli_report_plain.h"

#include "cli/ReportTemplate.h"

#include <string_view>

namespace vendrel::bench {

namespace {

using cli::ReportPage;
using cli::ReportRow;
using cli::ReportSpecies;

// One pass over the input, so the ampersand of an entity just written is not escaped a second
// time. Text without these five characters comes out unchanged.
void escaped(std::string& html, std::string_view text) {
  for (const char c : text) {
    switch (c) {
    case '&':
      html += "&amp;";
      break;
    case '<':
      html += "&lt;";
      break;
    case '>':
      html += "&gt;";
      break;
    case '"':
      html += "&quot;";
      break;
    case '\'':
      html += "&apos;";
      break;
    default:
      html += c;
    }
  }
}

// The template's text between two markers, which the floor copies as it stands.
std::string_view between(std::string_view from, std::string_view to) {
  // The search for the end starts after the first marker, so the same marker may be given twice to
  // get the text between its first two occurrences. An empty from matches at 0 and gives the text
  // from the page's start. The first marker has to be in the template, since the result of find is
  // used unchecked.
  const std::string_view page = cli::reportTemplate();
  const std::size_t start = page.find(from) + from.size();
  return page.substr(start, page.find(to, start) - start);
}

// Counts from the first occurrence of the marker to the template's end; the marker must be present
// here as well.
std::string_view after(std::string_view from) {
  const std::string_view page = cli::reportTemplate();
  return page.substr(page.find(from) + from.size());
}

// The old value and the arrow appear only for a change; otherwise from is ignored and to stands
// alone.
void valueCells(std::string& html, bool changed, std::string_view from, std::string_view to) {
  if (changed) {
    html += "<span class=\"from\">";
    escaped(html, from);
    html += "</span> &rarr; ";
  }
  html += "<span class=\"to\">";
  escaped(html, to);
  html += "</span>";
}

// In a comparison every row passed in is marked as changed and shows both values, without
// comparing them here. Outside one, only the new value is shown.
void fieldRow(std::string& html, const ReportRow& row, bool comparing) {
  html += "<tr data-field=\"";
  escaped(html, row.key);
  html += comparing ? "\" class=\"changed\"><th>" : "\"><th>";
  escaped(html, row.caption);
  html += "</th><td>";
  valueCells(html, comparing, row.from, row.to);
  html += "</td></tr>\n";
}

void moveNames(std::string& html, const std::vector<std::string>& moves) {
  // The comma goes after each name but the last: three names get two commas, one name none, and an
  // empty list writes nothing.
  for (std::size_t i = 0; i < moves.size(); ++i) {
    html += "<span class=\"move\">";
    escaped(html, moves[i]);
    html += i + 1 < moves.size() ? "</span>, " : "</span>";
  }
}

void species(std::string& html, const ReportSpecies& shown, bool comparing) {
  // The article's id is also the target of the links in the summary's table of largest changes, so
  // both must build it the same way.
  const std::string id = std::to_string(shown.id);
  html += "<article class=\"species\" id=\"species-" + id + "\" data-name=\"";
  escaped(html, shown.name);
  html += "\" data-types=\"";
  escaped(html, shown.typesText);
  html += "\">\n<div class=\"picture\">";
  if (shown.pictureUri.empty()) {
    html += "<span class=\"nopic\">no picture</span>";
  } else {
    html += "<img src=\"";
    escaped(html, shown.pictureUri);
    html += "\" width=\"64\" height=\"64\" alt=\"";
    escaped(html, shown.name);
    html += "\">";
  }
  html += "</div>\n<div class=\"body\">\n<h2><span class=\"name\">";
  escaped(html, shown.name);
  html += "</span> <span class=\"dex\">";
  if (shown.nationalDex) {
    html += '#';
    html += std::to_string(*shown.nationalDex);
  } else {
    html += "(no national number)";
  }
  html += "</span></h2>\n<table class=\"stats\">\n";
  int totalFrom = 0, totalTo = 0;
  for (const cli::ReportStat& stat : shown.stats) {
    // Unlike the field rows, a stat is compared by its own values, so an unchanged one stays
    // unmarked even in a comparison.
    const bool changed = stat.from != stat.to;
    html += "<tr data-field=\"stat-";
    escaped(html, stat.key);
    html += changed ? "\" class=\"changed\"><th>" : "\"><th>";
    escaped(html, stat.caption);
    // Bar widths are whole percentages of 255, rounded down: 255 gives 100%, 128 gives 50% and 100
    // gives 39%.
    html += "</th><td class=\"bar\"><div class=\"old\" style=\"width:" +
            std::to_string(stat.from * 100 / 255) +
            "%\"></div><div class=\"new\" style=\"width:" + std::to_string(stat.to * 100 / 255) +
            "%\"></div></td><td class=\"value\">";
    valueCells(html, changed, std::to_string(stat.from), std::to_string(stat.to));
    html += "</td></tr>\n";
    totalFrom += stat.from;
    totalTo += stat.to;
  }
  html += "<tr class=\"total\"><th>Total</th><td></td><td class=\"value\">";
  // Compares the sums, so changes that cancel out, such as +5 on one stat and -5 on another, leave
  // the total shown as a single value.
  valueCells(html, totalFrom != totalTo, std::to_string(totalFrom), std::to_string(totalTo));
  html += "</td></tr>\n</table>\n";
  // A section left out leaves its line's break, as the template does.
  if (shown.rows.empty()) {
    html += "\n";
  } else {
    html += "<table class=\"fields\">\n";
    for (const ReportRow& row : shown.rows)
      fieldRow(html, row, comparing);
    html += "</table>\n";
  }
  if (shown.evolutions.empty()) {
    html += "\n";
  } else {
    html += "<h3>Evolutions</h3>\n<table class=\"fields\">\n";
    for (const ReportRow& row : shown.evolutions)
      fieldRow(html, row, comparing);
    html += "</table>\n";
  }
  if (shown.learnset.empty()) {
    html += "\n";
  } else {
    html += comparing ? "<div data-field=\"learnset\" class=\"changed\">\n"
                      : "<div data-field=\"learnset\">\n";
    html += "<h3>Level-up moves</h3>\n<ul class=\"learnset\">\n";
    for (const cli::ReportLearnMove& move : shown.learnset) {
      html += "<li class=\"";
      // An entry with no change still needs a class, so an empty change becomes "move".
      escaped(html, move.change.empty() ? "move" : move.change);
      html += "\">";
      const std::string from = std::to_string(move.fromLevel), to = std::to_string(move.toLevel);
      // Each kind shows the level that applies to it: the new one for an added move, the old one
      // for a removed move, both for a moved one. Anything else shows the new level.
      if (move.change == "added") {
        html += "+ Lv " + to + " ";
        escaped(html, move.move);
      } else if (move.change == "removed") {
        html += "&minus; Lv " + from + " ";
        escaped(html, move.move);
      } else if (move.change == "moved") {
        escaped(html, move.move);
        html += ": Lv " + from + " &rarr; Lv " + to;
      } else {
        html += "Lv " + to + " ";
        escaped(html, move.move);
      }
      html += "</li>\n";
    }
    html += "</ul>\n</div>\n";
  }
  if (shown.moveLists.empty())
    html += "\n";
  // The line breaks after the gained, lost and all paragraphs stand outside their conditions, so
  // each list takes up the same number of lines whichever of them are empty.
  for (const cli::ReportMoveList& list : shown.moveLists) {
    html += "<div data-field=\"";
    escaped(html, list.key);
    html += comparing ? "\" class=\"changed\">\n<h3>" : "\">\n<h3>";
    escaped(html, list.title);
    html += "</h3>\n";
    if (!list.gained.empty()) {
      html += "<p class=\"gained\">Gained: ";
      moveNames(html, list.gained);
      html += "</p>";
    }
    html += "\n";
    if (!list.lost.empty()) {
      html += "<p class=\"lost\">Lost: ";
      moveNames(html, list.lost);
      html += "</p>";
    }
    html += "\n";
    if (!list.all.empty()) {
      html += "<p class=\"all\">";
      moveNames(html, list.all);
      html += "</p>";
    }
    html += "\n</div>\n";
  }
  html += "</div>\n</article>\n";
}

} // namespace

std::string plainReport(const ReportPage& page) {
  // An empty name for the other image means a plain listing; this one flag picks the title, the
  // summary and the marking of changes throughout.
  const bool comparing = !page.againstName.empty();
  const std::string title = (comparing ? "Species changes of " : "Species of ") + page.romName;
  std::string html(between("", "{{title}}"));
  escaped(html, title);
  html += between("{{title}}", "{{title}}");
  escaped(html, title);
  html += "</h1>\n<p>";
  escaped(html, page.romName);
  if (comparing) {
    html += " against ";
    escaped(html, page.againstName);
  }
  html += " &middot; ";
  escaped(html, page.gameTitle);
  html += "</p>\n</header>\n<main>\n";
  if (comparing) {
    html += "<section id=\"summary\">\n<h2>Summary</h2>\n<p><strong id=\"changed-count\">" +
            std::to_string(page.species.size()) + "</strong> of " +
            std::to_string(page.speciesRead) + " species changed.</p>\n";
    if (page.largestChanges.empty()) {
      html += "\n";
    } else {
      html += "<table class=\"largest\">\n<caption>Largest stat changes</caption>\n<tr><th>"
              "Species</th><th>Stat</th><th>Old</th><th>New</th><th>Change</th></tr>\n";
      for (const cli::ReportStatChange& change : page.largestChanges) {
        // to_string gives a minus sign but no plus, so a rise gets one by hand: 45 to 50 reads +5
        // with class up, 50 to 45 reads -5 with class down.
        const int delta = change.to - change.from;
        html += "<tr><td><a href=\"#species-" + std::to_string(change.id) + "\">";
        escaped(html, change.name);
        html += "</a></td><td>";
        escaped(html, change.caption);
        html += "</td><td>" + std::to_string(change.from) + "</td><td>" +
                std::to_string(change.to) + "</td><td class=\"" + (delta > 0 ? "up" : "down") +
                "\">" + (delta > 0 ? "+" : "") + std::to_string(delta) + "</td></tr>\n";
      }
      html += "</table>\n";
    }
    html += "</section>\n";
  } else {
    html += "\n";
  }
  if (page.notes.empty())
    html += "\n";
  for (const std::string& note : page.notes) {
    html += "<p class=\"note\">";
    escaped(html, note);
    html += "</p>\n";
  }
  // The line break belongs to the marker searched for, so the copied text starts on the line after
  // it.
  html += between("{{/notes}}\n", "{{{species}}}");
  for (const ReportSpecies& shown : page.species)
    species(html, shown, comparing);
  html += after("{{{species}}}");
  return html;
}

} // namespace vendrel::bench
