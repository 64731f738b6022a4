#pragma once
// Texts the HUD copies into its fixed fields: whole characters of the text encoding
// only, so a cut never splits one, and always terminated.
#include <cstdint>

// first, a space when spaced, then second into out while they fit before the terminator.
void JoinWholeCharacters(char* out, std::uint32_t capacity, const char* first, const char* second, bool spaced);
