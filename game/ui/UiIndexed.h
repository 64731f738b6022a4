#pragma once
// Indexed access as the screens use it: an element's address, or none past the bound,
// so an index from data never reaches past an array.
#include <cstddef>
#include <cstdint>

namespace Ui {

template <class T, std::size_t N>
constexpr T* ElementOrNull(T (&array)[N], std::uint32_t i) {
    return i < N ? &array[i] : nullptr;
}
template <class T, std::size_t N>
constexpr const T* ElementOrNull(const T (&array)[N], std::uint32_t i) {
    return i < N ? &array[i] : nullptr;
}
// A list with its own count (at most its capacity).
template <class T, std::size_t N>
constexpr const T* CountedElementOrNull(const T (&array)[N], std::uint32_t count, std::uint32_t i) {
    return i < count && i < N ? &array[i] : nullptr;
}
// A float of a fixed array, 0.0 past it.
template <std::size_t N>
constexpr float FloatOrZero(const float (&array)[N], std::uint32_t i) {
    return i < N ? array[i] : 0.0f;
}
// A copy of element i, or the list's default element when i is not below the count.
template <class T, std::size_t N>
constexpr T ElementOrDefault(const T (&array)[N], std::uint32_t count, std::uint32_t i, const T& fallback) {
    return i < count && i < N ? array[i] : fallback;
}

} // namespace Ui
