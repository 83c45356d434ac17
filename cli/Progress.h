#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

namespace vendrel::cli {

// "species done / total" on standard error for a command that runs longer than a second, and
// only when standard error is a terminal: shown from the first second on, rewritten in place
// at most ten times a second, and ended with a line break.
class Progress {
public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  Progress(std::ostream& err, bool toTerminal, std::string what, int total,
           Clock clock = std::chrono::steady_clock::now);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void done(int count);

private:
  std::ostream& err_;
  bool enabled_;
  std::string what_;
  int total_;
  Clock clock_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_, last_;
};

// True when the stream is the process's standard error and that is a terminal.
bool isTerminalErr(const std::ostream& err);

} // namespace vendrel::cli
