/*
 * Adds up the counts the four records report, so each count must match its own save step.
 */
#include "records/SaveSize.h"

#include "records/BaseStats.h"
#include "records/Evolution.h"
#include "records/Learnset.h"
#include "records/TmHm.h"

namespace vendrel {

std::size_t bytesASaveWrites() {
  return baseStatsBytesWritten() + evolutionBytesWritten() + learnsetBytesWritten() +
         tmHmBytesWritten();
}

} // namespace vendrel
