#pragma once
// Result codes of the sound library's flat interface: 0 success, negative failures.
#include <cstddef>
#include <cstdint>

namespace fzsl {

inline constexpr std::int32_t kFzslOk = 0;
inline constexpr std::int32_t kFzslNotInitialised = -1;
inline constexpr std::int32_t kFzslAlreadyOrFull = -2;
inline constexpr std::int32_t kFzslAbsent = -3;
inline constexpr std::int32_t kFzslPlatformFailure = -4;
inline constexpr std::int32_t kFzslBadArgument = -5;
inline constexpr std::int32_t kFzslBadHandle = -6;
inline constexpr std::int32_t kFzslNoFreeEntry = -7;
inline constexpr std::int32_t kFzslFileAlreadyOpen = -8;
inline constexpr std::int32_t kFzslOpenFailed = -9;
inline constexpr std::int32_t kFzslReadFailed = -10;
inline constexpr std::int32_t kFzslNotSupported = -11;

// The flat creators build their object in the caller's memory. Objects holding
// vector-aligned members are read with aligned vector loads, so memory that does not
// meet the object's alignment is refused rather than faulting later in the mixer.
template <typename T>
inline bool FzslIsAlignedFor(const void* memory) {
    return reinterpret_cast<std::uintptr_t>(memory) % alignof(T) == 0;
}

} // namespace fzsl
