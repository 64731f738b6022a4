#pragma once
// Which story movies open or close on white rather than black: the full-screen player
// and the camp's theater fade the screen around them alike. Both read the movie number
// as played, not its base movie.
#include <cstdint>

bool IsWhiteStartMovie(std::uint32_t number);
bool IsWhiteEndMovie(std::uint32_t number);
