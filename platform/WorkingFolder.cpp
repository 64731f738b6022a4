/*
 * Wraps getcwd and turns a failure into false plus an empty, still readable string.
 */
#include "platform/WorkingFolder.h"

#include <unistd.h>

namespace plat {

bool GetWorkingFolder(char* out, std::size_t capacity) {
    if (out == nullptr || capacity == 0) return false;
    if (getcwd(out, capacity) != nullptr) return true;
    out[0] = '\0';
    return false;
}

} // namespace plat
