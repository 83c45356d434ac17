/*
 * Returns the version string that the build defines as VENDREL_VERSION.
 */
#include "platform/ProgramVersion.h"

namespace vendrel {

const char* programVersion() {
  return VENDREL_VERSION;
}

} // namespace vendrel
