#pragma once
// The value record of the set-parameter commands: a stored integer, float or pointer to
// a vector or matrix, or a callback that produces the value in the format the reader
// asks for. Every receiver takes values out through the typed readers.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

struct S_EFFECT_PARAM_VALUE;
// Writes the requested format to destination; what it answers the reader answers.
using EffectParamCallback = bool (*)(S_EFFECT_PARAM_VALUE* record, void* destination);

struct S_EFFECT_PARAM_VALUE {
    std::uint32_t id;
    std::uint16_t size; // the reader's request to a callback
    std::uint16_t kind; // stored: 0 integer, else float
    std::uint64_t value;
    EffectParamCallback callback;
};
static_assert(sizeof(S_EFFECT_PARAM_VALUE) == 24);

// Format words (size in the low half, kind in the high half).
constexpr std::uint32_t kParamFormatF32 = 0x10004;
constexpr std::uint32_t kParamFormatU32Pointer = 0x20004;
constexpr std::uint32_t kParamFormatInteger = 4;

S_EFFECT_PARAM_VALUE MakeEffectParamF32(std::uint32_t id, float v);
S_EFFECT_PARAM_VALUE MakeEffectParamWord(std::uint32_t id, std::uint32_t format, std::uint64_t v);

bool GetParamU8(S_EFFECT_PARAM_VALUE* record, std::uint8_t* destination);
bool GetParamU16(S_EFFECT_PARAM_VALUE* record, std::uint16_t* destination);
bool GetParamI32(S_EFFECT_PARAM_VALUE* record, std::int32_t* destination);
bool GetParamF32(S_EFFECT_PARAM_VALUE* record, float* destination);
bool GetParamU32(S_EFFECT_PARAM_VALUE* record, std::uint32_t* destination);
// A stored pointer of null gives false and leaves the destination unchanged.
bool GetParamVector(S_EFFECT_PARAM_VALUE* record, Vector4* destination);
bool GetParamMatrix(S_EFFECT_PARAM_VALUE* record, Matrix44* destination);
bool GetParamColorByte(S_EFFECT_PARAM_VALUE* record, std::uint8_t* destination);

} // namespace fzgl
