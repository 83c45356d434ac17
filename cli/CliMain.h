#pragma once

#include "platform/DataFolders.h"

#include <ostream>

namespace vendrel::cli {

// Runs vendrel-cli with its command line; returns the exit status: 0 done, 1 a difference
// found (diff only), 2 an error, which is one line on err naming the file and the reason.
// defaultInis is the data folder (with the user's folder) unless --inis names another, which
// is used alone; its shipped folder is empty when it is unknown.
int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           const DataFolders& defaultInis);

} // namespace vendrel::cli
