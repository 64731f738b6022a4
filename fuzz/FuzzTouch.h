#pragma once
// Reads a text a getter answered to its end, so the sanitizers see any byte past the
// memory it lives in; a null text is itself a fault.
#include <cstdlib>
#include <cstring>

inline void OvtFuzzTouchText(const char* text) {
    if (text == nullptr) std::abort();
    volatile std::size_t n = std::strlen(text);
    (void)n;
}
