/*
 * Looks a movie number up in two fixed lists, one for white openings and one for white endings;
 * numbers in neither list answer false.
 */
#include "game/data/MovieFades.h"

#include <cstddef>

namespace {
bool MovieSetHolds(const std::uint32_t* set, std::size_t count, std::uint32_t number) {
    for (std::size_t i = 0; i < count; ++i)
        if (set[i] == number) return true;
    return false;
}
} // namespace

bool IsWhiteStartMovie(std::uint32_t number) {
    static const std::uint32_t kSet[] = {2, 12, 29, 34, 36, 38, 42, 51};
    return MovieSetHolds(kSet, sizeof kSet / sizeof kSet[0], number);
}

bool IsWhiteEndMovie(std::uint32_t number) {
    // The lists are independent: 36 stands in both, so that movie opens and closes on white.
    static const std::uint32_t kSet[] = {5, 27, 32, 36, 39, 49};
    return MovieSetHolds(kSet, sizeof kSet / sizeof kSet[0], number);
}
