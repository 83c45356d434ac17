/*
 * Holds back the stopping signals through the thread's signal mask, changed in the constructor and
 * restored in the destructor, while arrived looks at the pending set without consuming a signal.
 */
#include "cli/BlockedSignals.h"

#include <pthread.h>

namespace vendrel::cli {

namespace {

constexpr int stoppingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

} // namespace

BlockedSignals::BlockedSignals() {
  sigemptyset(&before_);
  sigemptyset(&blocked_);
  pthread_sigmask(SIG_BLOCK, nullptr, &before_);
  for (const int signal : stoppingSignals)
    if (sigismember(&before_, signal) == 0)
      sigaddset(&blocked_, signal);
  pthread_sigmask(SIG_BLOCK, &blocked_, nullptr);
}

BlockedSignals::~BlockedSignals() {
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

bool BlockedSignals::arrived() const {
  sigset_t pending;
  sigemptyset(&pending);
  if (sigpending(&pending) != 0)
    return false;
  // A signal that was blocked before this object existed is not in blocked_, so it does not count
  // as arrived.
  for (const int signal : stoppingSignals)
    if (sigismember(&blocked_, signal) == 1 && sigismember(&pending, signal) == 1)
      return true;
  return false;
}

} // namespace vendrel::cli
