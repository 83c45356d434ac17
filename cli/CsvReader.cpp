#include "cli/CsvReader.h"

#include "cli/CliError.h"
#include "cli/InputFile.h"

#include <csv.h>

namespace vendrel::cli {

namespace {

struct Collector {
  CsvTable table;
  std::vector<std::string> row;
};

void endCell(void* cell, std::size_t size, void* data) {
  static_cast<Collector*>(data)->row.emplace_back(static_cast<const char*>(cell), size);
}

void endRow(int, void* data) {
  auto* const collector = static_cast<Collector*>(data);
  collector->table.rows.push_back(std::move(collector->row));
  collector->row.clear();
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
    csv_set_space_func(&parser_, noSpace);
  }
  ~Parser() { csv_free(&parser_); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  csv_parser* get() { return &parser_; }

private:
  csv_parser parser_{};
};

} // namespace

CsvTable parseCsv(const std::filesystem::path& file, std::string_view text) {
  constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
    text.remove_prefix(byteOrderMark.size());
  Parser parser;
  Collector collector;
  const std::size_t parsed =
      csv_parse(parser.get(), text.data(), text.size(), endCell, endRow, &collector);
  const bool failed =
      parsed != text.size() || csv_fini(parser.get(), endCell, endRow, &collector) != 0;
  if (failed) {
    const int error = csv_error(parser.get());
    if (error == CSV_ENOMEM)
      throw std::bad_alloc();
    throw CliError(file, "row " + std::to_string(collector.table.rows.size() + 1) +
                             ": is no CSV (" +
                             (error == CSV_EPARSE ? std::string("a double quote is left open or "
                                                                "stands inside an unquoted cell")
                                                  : std::string(csv_strerror(error))) +
                             ")");
  }
  return std::move(collector.table);
}

CsvTable readCsvFile(const std::filesystem::path& file) {
  return parseCsv(file, readInputFile(file));
}

std::string_view withoutFormulaGuard(std::string_view cell) {
  if (cell.size() >= 2 && cell[0] == '\'' &&
      std::string_view("=+-@\t\r").find(cell[1]) != std::string_view::npos)
    cell.remove_prefix(1);
  return cell;
}

} // namespace vendrel::cli
