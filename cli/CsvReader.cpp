/*
 * Turns CSV text into a CsvTable through libcsv, which calls back at the end of each cell and row
 * while the table copies the bytes. The text first loses its byte-order mark and then has to pass
 * the size, encoding and separator checks, so libcsv sees only UTF-8 that is likely to be
 * comma-separated. A failure surfaces as a CliError with the file and mostly a row, except that
 * running out of memory stays std::bad_alloc.
 */
#include "cli/CsvReader.h"

#include "cli/CliError.h"
#include "cli/InputFile.h"
#include "cli/ShownText.h"

#include <algorithm>
#include <cstring>
#include <csv.h>

namespace vendrel::cli {

namespace {

constexpr const char* saveAsUtf8 = "; save the sheet as CSV UTF-8, comma-separated";

// libcsv reuses its cell buffer, so the bytes have to be copied before this returns.
void endCell(void* cell, std::size_t size, void* data) {
  static_cast<CsvTable*>(data)->addCell({static_cast<const char*>(cell), size});
}

void endRow(int, void* data) {
  static_cast<CsvTable*>(data)->endRow();
}

// A cell keeps its spaces: a name may end in one, and the export writes cells as they are.
int noSpace(unsigned char) {
  return 0;
}

class Parser {
public:
  Parser() {
    if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI) != 0)
      throw std::bad_alloc();
    // Has to follow csv_init, which resets the function; without it libcsv trims blanks around
    // unquoted cells.
    csv_set_space_func(&parser_, noSpace);
  }
  ~Parser() { csv_free(&parser_); }
  // A copy would free libcsv's buffer a second time.
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  csv_parser* get() { return &parser_; }

private:
  csv_parser parser_{};
};

std::size_t lineOf(std::string_view text, std::size_t at) {
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
}

// Refuses the forms spreadsheets write when asked for "CSV" in some places, which would else
// read as one odd column or an open quote.
void checkEncoding(const std::filesystem::path& file, std::string_view text) {
  const bool utf16Mark = text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF";
  // Text in UTF-16 without a mark shows by its zero bytes. The loop below would let these pass as
  // ASCII, so this test comes first.
  if (utf16Mark || text.substr(0, 4096).find('\0') != std::string_view::npos)
    throw CliError(file, std::string("is UTF-16 text, not UTF-8") + saveAsUtf8);
  for (std::size_t at = 0; at < text.size();) {
    // ASCII, most of a sheet, passes eight bytes at a time.
    std::uint64_t eight = 0;
    if (at + sizeof eight <= text.size()) {
      std::memcpy(&eight, text.data() + at, sizeof eight);
      // Tests the top bit of all eight bytes at once, whatever the byte order. The last seven
      // bytes or fewer go one by one.
      if ((eight & 0x8080808080808080U) == 0) {
        at += sizeof eight;
        continue;
      }
    }
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = utf8SequenceLength(text, at);
    if (length == 0)
      throw CliError(file, "row " + std::to_string(lineOf(text, at)) +
                               ": is not UTF-8 text (Windows-1252 or another code page?)" +
                               saveAsUtf8);
    at += length;
  }
  // Only the header is judged: "a;b" is refused, while "a;b,c" passes, as do semicolons in later
  // rows.
  const std::string_view header = text.substr(0, text.find('\n'));
  if (header.find(';') != std::string_view::npos && header.find(',') == std::string_view::npos)
    throw CliError(file, std::string("row 1: is separated by semicolons") + saveAsUtf8);
}

} // namespace

void CsvTable::reserve(std::string_view text) {
  cells_.resize(text.size()); // the cells hold at most the text's bytes
}

void CsvTable::addCell(std::string_view cell) {
  const std::size_t end = used_ + cell.size();
  if (end > cells_.size())
    cells_.resize(std::max(end, 2 * cells_.size()));
  // An empty cell copies nothing but still records its end, which keeps the columns in place:
  // "ab", "" and "c" give the ends 2, 2 and 3.
  if (!cell.empty())
    std::memcpy(cells_.data() + used_, cell.data(), cell.size());
  used_ = end;
  cellEnds_.push_back(static_cast<std::uint32_t>(end));
}

CsvTable parseCsv(const std::filesystem::path& file, std::string_view text) {
  constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
    text.remove_prefix(byteOrderMark.size());
  // The table counts its cells' bytes in 32 bits; input files are far smaller.
  if (text.size() > largestInputFile)
    throw CliError(file, "is larger than 64 MiB, far more than an export of every species");
  checkEncoding(file, text);
  Parser parser;
  CsvTable table;
  table.reserve(text);
  const std::size_t parsed =
      csv_parse(parser.get(), text.data(), text.size(), endCell, endRow, &table);
  // A short count means libcsv stopped at an error. csv_fini, reached only after a full parse,
  // delivers a last row without a line end and reports a quote still open.
  const bool failed = parsed != text.size() || csv_fini(parser.get(), endCell, endRow, &table) != 0;
  if (failed) {
    const int error = csv_error(parser.get());
    if (error == CSV_ENOMEM)
      throw std::bad_alloc();
    // The rows finished so far plus one: with the header and two rows complete, the failure is in
    // row 4.
    throw CliError(file, "row " + std::to_string(table.rowCount() + 1) + ": is no CSV (" +
                             (error == CSV_EPARSE ? std::string("a double quote is left open or "
                                                                "stands inside an unquoted cell")
                                                  : std::string(csv_strerror(error))) +
                             ")");
  }
  return table;
}

CsvTable readCsvFile(const std::filesystem::path& file) {
  return parseCsv(file, readInputFile(file));
}

} // namespace vendrel::cli
