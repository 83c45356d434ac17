#pragma once

#include <cstddef>

namespace vendrel {

// The bytes a save of all four records writes: the bytes each record's save step plans.
std::size_t bytesASaveWrites();

} // namespace vendrel
