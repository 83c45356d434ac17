#pragma once

namespace vendrel {

// The version of this build, from the project's version in the build files ("3.2").
const char* programVersion();

} // namespace vendrel
