#pragma once

#include <string_view>

namespace vendrel::cli {

// The report page as a mustache template: styles and the filter's few lines of script inline,
// every value from the ROM an escaped {{variable}}.
std::string_view reportTemplate();

} // namespace vendrel::cli
