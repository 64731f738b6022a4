#pragma once
// Result codes of the platform mixer: 0 success, 1 "nothing done", negative failures.
#include <cstdint>

namespace plat::snd {

using HResult = std::int32_t;

inline constexpr HResult kOk = 0;
inline constexpr HResult kFalse = 1;
inline constexpr HResult kFail = static_cast<HResult>(0x80004005u);
inline constexpr HResult kInvalidArg = static_cast<HResult>(0x80070057u);
inline constexpr HResult kOutOfMemory = static_cast<HResult>(0x8007000Eu);
inline constexpr HResult kNoInterface = static_cast<HResult>(0x80004002u);
inline constexpr HResult kNotInitialized = static_cast<HResult>(0x800401F0u);
inline constexpr HResult kAlreadyInitialized = static_cast<HResult>(0x800401F1u);
// An effect refused a format (the caller may read the suggested one).
inline constexpr HResult kFormatUnsupported = static_cast<HResult>(0x88970001u);
// A call the mixer's state does not allow (a send to a lower or the same stage, a
// buffer queue already full, ...).
inline constexpr HResult kInvalidCall = static_cast<HResult>(0x88960001u);
// The output device could not be opened.
inline constexpr HResult kDeviceInvalidated = static_cast<HResult>(0x88960004u);

inline constexpr bool Succeeded(HResult hr) { return hr >= 0; }
inline constexpr bool Failed(HResult hr) { return hr < 0; }

} // namespace plat::snd
