#pragma once

#include <csignal>

namespace vendrel::cli {

// While alive, SIGINT, SIGTERM, SIGHUP and SIGQUIT wait (blocked for this thread), so that a
// copy can notice one, remove its temporary file and stop; on destruction the mask is as it
// was and a signal that came meanwhile acts then.
class BlockedSignals {
public:
  BlockedSignals();
  ~BlockedSignals();
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

  // One of them came and waits.
  bool arrived() const;

private:
  sigset_t before_;
  sigset_t blocked_; // the ones this object blocked: those not blocked already
};

} // namespace vendrel::cli
