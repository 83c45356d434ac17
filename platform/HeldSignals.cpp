#include "platform/HeldSignals.h"

namespace vendrel {

namespace {

constexpr int held[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A signal handler can tell the program something only through a static of this type.
volatile std::sig_atomic_t arrived = 0;

extern "C" void noteArrival(int signal) {
  if (arrived == 0)
    arrived = signal;
}

} // namespace

HeldSignals::HeldSignals() {
  arrived = 0;
  struct sigaction noting {};
  noting.sa_handler = noteArrival;
  noting.sa_flags = SA_RESTART;
  sigemptyset(&noting.sa_mask);
  for (int i = 0; i < heldCount; ++i)
    sigaction(held[i], &noting, &before_[i]);
}

HeldSignals::~HeldSignals() {
  for (int i = 0; i < heldCount; ++i)
    sigaction(held[i], &before_[i], nullptr);
  const int signal = arrived;
  arrived = 0;
  if (signal != 0)
    std::raise(signal);
}

} // namespace vendrel
