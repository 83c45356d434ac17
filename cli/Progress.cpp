/*
 * Rewrites one counter line on a terminal, with the times of the start and of the last output
 * deciding whether a call prints.
 */
#include "cli/Progress.h"

#include <iostream>
#include <unistd.h>

namespace vendrel::cli {

Progress::Progress(std::ostream& err, bool toTerminal, std::string what, int total, Clock clock)
    : err_(err), enabled_(toTerminal), what_(std::move(what)), total_(total),
      clock_(std::move(clock)), start_(clock_()), last_(start_) {}

Progress::~Progress() {
  if (shown_)
    err_ << "\n" << std::flush;
}

void Progress::done(int count) {
  if (!enabled_)
    return;
  using namespace std::chrono_literals;
  const auto now = clock_();
  // The final count gets past the 100 ms limit but not the one-second one: a run of 0.9 s prints
  // nothing.
  if (now - start_ < 1s || (shown_ && now - last_ < 100ms && count < total_))
    return;
  last_ = now;
  shown_ = true;
  err_ << "\r" << what_ << ": " << count << " / " << total_ << std::flush;
}

bool isTerminalErr(const std::ostream& err) {
  return &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
}

} // namespace vendrel::cli
