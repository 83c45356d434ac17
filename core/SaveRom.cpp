#include "core/Editor.h"
#include "platform/Diagnostics.h"
#include "platform/GuardedWrite.h"
#include "records/BaseStats.h"
#include "records/Evolution.h"
#include "records/Learnset.h"
#include "records/TmHm.h"

#include <cctype>
#include <map>
#include <vector>

namespace vendrel {

namespace {

// One record of the save, in the order written.
struct RecordToSave {
  const char* area;
  bool read;
  const std::string& whyNot;
  ByteMap& readBytes;
  void (*plan)(const EditorState&, SavePlan&);
};

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (std::size_t k = 0; k < parts.size(); ++k)
    text += (k == 0 ? "" : k + 1 == parts.size() ? " and " : ", ") + parts[k];
  return text;
}

// The records a save leaves, grouped by their reason in the order met, so a file that could
// not be opened names its cause once: "the Attacks and Evolutions records (reason)".
class LeftRecords {
public:
  void add(const char* area, const std::string& whyNot) {
    const std::string reason = whyNot.empty() ? "it was not read" : whyNot;
    for (auto& [groupReason, areas] : groups_) {
      if (groupReason == reason) {
        areas.emplace_back(area);
        return;
      }
    }
    groups_.push_back({reason, {area}});
  }
  bool empty() const { return groups_.empty(); }
  std::string text() const {
    std::vector<std::string> parts;
    for (const auto& [reason, areas] : groups_)
      parts.push_back("the " + joined(areas) + (areas.size() == 1 ? " record (" : " records (") +
                      reason + ")");
    return joined(parts);
  }

private:
  std::vector<std::pair<std::string, std::vector<std::string>>> groups_;
};

// The line a message ends with when the write went ahead without a journal.
std::string unprotectedLine(const GuardedWriteResult& result) {
  if (result.unprotected.empty())
    return "";
  std::string line = result.unprotected;
  line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
  return "\n" + line + ".";
}

} // namespace

void Editor::writeRecords() {
  const std::string& file = state_.romPath;
  const auto refuse = [&](const std::string& reason) {
    notifier_.notify("Save ROM refused: " + reason + ". Nothing was written to \"" + file + "\".");
  };
  if (file.empty()) {
    notifier_.notify("Save ROM: no ROM is loaded.");
    return;
  }
  if (speciesIndex(state_) < 0) {
    refuse("no species is chosen");
    return;
  }
  RecordReads& reads = state_.reads;
  RecordBytes& readBytes = state_.readBytes;
  RecordToSave records[] = {
      {"Basic stats and Other", reads.baseStats, reads.baseStatsWhyNot, readBytes.baseStats,
       planBaseStatsWrite},
      {"TM/HM Compatibility", reads.tmHm, reads.tmHmWhyNot, readBytes.tmHm, planTmHmWrite},
      {"Attacks", reads.learnset, reads.learnsetWhyNot, readBytes.learnset, planLearnsetWrite},
      {"Evolutions", reads.evolution, reads.evolutionWhyNot, readBytes.evolution,
       planEvolutionWrite},
  };

  // Only records read completely from this ROM are written; the others are left and named.
  std::vector<std::string> written;
  LeftRecords left;
  std::vector<GuardedByte> bytes;
  std::vector<std::pair<ByteMap*, std::int64_t>> expectations;
  for (RecordToSave& record : records) {
    if (!record.read) {
      left.add(record.area, record.whyNot);
      continue;
    }
    SavePlan plan;
    record.plan(state_, plan);
    if (plan.refused()) {
      refuse(plan.refusal);
      return;
    }
    written.push_back(std::string("\"") + record.area + "\"");
    for (const PlannedByte& planned : plan.bytes) {
      const auto found = record.readBytes.find(planned.offset);
      bytes.push_back(
          {planned.offset,
           found == record.readBytes.end() ? std::nullopt : std::optional(found->second),
           planned.value});
      expectations.emplace_back(&record.readBytes, planned.offset);
    }
  }
  if (written.empty()) {
    refuse("no record of the species shown was read from this ROM: " + left.text());
    return;
  }

  const GuardedWriteResult result =
      writeGuarded(*opener_, file, bytes, "choose the species again to read it afresh");
  if (result.outcome == GuardedWriteResult::Outcome::Refused) {
    refuse(result.detail);
    return;
  }
  if (result.outcome == GuardedWriteResult::Outcome::Failed) {
    if (!result.closeFailure.empty())
      noteRoutineStop(state_.diagnostics, "WriteRecords",
                      "closing the file after the failed write failed (" + result.closeFailure +
                          ")");
    notifier_.notify("Save ROM failed on \"" + file + "\": " + result.detail + "." +
                     unprotectedLine(result));
    return;
  }
  // The file now holds what was written: a next save expects those bytes, so saving twice
  // works. Where records share an offset, the last write is what the file holds.
  if (result.holdsNewBytes) {
    std::map<std::int64_t, std::uint8_t> last;
    for (const GuardedByte& byte : bytes)
      last[byte.offset] = byte.value;
    for (const auto& [record, offset] : expectations)
      (*record)[offset] = last[offset];
  }
  if (!result.warned && left.empty() && result.unprotected.empty())
    return;
  std::string message = "Save ROM wrote the record" + std::string(written.size() == 1 ? "" : "s") +
                        " of " + joined(written) + " to \"" + file + "\"";
  if (result.warned)
    message += ", but " + result.detail;
  if (!left.empty())
    message += (result.warned ? "; it left untouched " : " and left untouched ") + left.text();
  notifier_.notify(message + "." + unprotectedLine(result));
}

} // namespace vendrel
