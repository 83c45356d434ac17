#pragma once

#include <csignal>

namespace vendrel {

// While alive, SIGINT, SIGTERM, SIGHUP and SIGQUIT only note that they came; on destruction the
// program's own handling of them is back and the first one that came is raised again, so it
// acts once the write it arrived in has finished or restored the file.
class HeldSignals {
public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

private:
  static constexpr int heldCount = 4;
  struct sigaction before_[heldCount];
};

} // namespace vendrel
