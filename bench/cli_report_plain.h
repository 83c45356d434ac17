#pragma once

#include "cli/ReportPage.h"

#include <string>

namespace vendrel::bench {

// The report page written with plain appends: the same bytes as the template gives, for the
// benchmark's floor.
std::string plainReport(const cli::ReportPage& page);

} // namespace vendrel::bench
