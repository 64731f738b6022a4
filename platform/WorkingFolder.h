#pragma once
// The process's working folder as the operating system names it.
#include <cstddef>

namespace plat {

// Writes the NUL-terminated native path. False (out then empty when capacity > 0)
// when it does not fit or the folder is gone.
bool GetWorkingFolder(char* out, std::size_t capacity);

} // namespace plat
