#pragma once

#include <string_view>

namespace vendrel::cli {

// The report page as mustache templates: styles and the filter's few lines of script inline,
// every value from the ROM an escaped {{variable}}. The page holds the species' articles, each
// rendered from speciesTemplate on its own (so that the library need not copy every species'
// values into one tree), as {{{species}}}.
std::string_view reportTemplate();
std::string_view speciesTemplate();

} // namespace vendrel::cli
