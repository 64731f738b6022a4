/*
 * Converts parameter records into the type a receiver asks for. A reader first looks for a
 * callback on the record: if there is one, it gets a format word and its answer is the reader's
 * answer. Otherwise the reader converts the stored value itself, in most cases by the record's
 * kind. Stored floats lie as raw bits in the low half of the value, while vectors and matrices are
 * held there as addresses. The two makers build records without a callback.
 */
#include "engine/effect/data/EffectParam.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

float StoredParamFloat(const S_EFFECT_PARAM_VALUE& record) {
    float f;
    const std::uint32_t bits = static_cast<std::uint32_t>(record.value);
    std::memcpy(&f, &bits, 4);
    return f;
}

// Truncation towards zero whose low bits are kept. A float outside the 64-bit range
// (or NaN) has no integer value; converting one would be undefined, so it gives 0.
std::uint64_t TruncatedParamBits(float f) {
    // The comparison is negated so that NaN, which fails every comparison, also ends up here.
    if (!(std::fabs(f) < 9.2e18f)) return 0;
    // Going through the signed type keeps negatives in two's complement: -1.0f becomes all ones,
    // which GetParamU8 cuts to 255. Likewise 300.7f becomes 300 and then 44 in a byte.
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(f));
}

// Writes the reader's format over size and kind and lets the callback answer.
bool AskParamCallback(S_EFFECT_PARAM_VALUE* record, std::uint32_t format, void* destination) {
    // The request replaces the record's stored size and kind, which is why the readers take a
    // non-const record. 0x00030010, for example, becomes size 16 and kind 3.
    record->size = static_cast<std::uint16_t>(format);
    record->kind = static_cast<std::uint16_t>(format >> 16);
    return record->callback(record, destination);
}

std::uint64_t IntegerOrTruncated(const S_EFFECT_PARAM_VALUE& record) {
    return record.kind == 0 ? record.value : TruncatedParamBits(StoredParamFloat(record));
}

} // namespace

S_EFFECT_PARAM_VALUE MakeEffectParamF32(std::uint32_t id, float v) {
    std::uint32_t bits;
    // Copies the bits instead of converting the number: 1.0f is stored as 0x3F800000, the form
    // StoredParamFloat reads back.
    std::memcpy(&bits, &v, 4);
    return MakeEffectParamWord(id, kParamFormatF32, bits);
}

S_EFFECT_PARAM_VALUE MakeEffectParamWord(std::uint32_t id, std::uint32_t format, std::uint64_t v) {
    return {id, static_cast<std::uint16_t>(format), static_cast<std::uint16_t>(format >> 16), v, nullptr};
}

bool GetParamU8(S_EFFECT_PARAM_VALUE* record, std::uint8_t* destination) {
    if (record->callback) return AskParamCallback(record, 0x00050001, destination);
    *destination = static_cast<std::uint8_t>(IntegerOrTruncated(*record));
    return true;
}

bool GetParamU16(S_EFFECT_PARAM_VALUE* record, std::uint16_t* destination) {
    if (record->callback) return AskParamCallback(record, 0x00070002, destination);
    *destination = static_cast<std::uint16_t>(IntegerOrTruncated(*record));
    return true;
}

bool GetParamI32(S_EFFECT_PARAM_VALUE* record, std::int32_t* destination) {
    if (record->callback) return AskParamCallback(record, 0x00000004, destination);
    *destination = static_cast<std::int32_t>(static_cast<std::uint32_t>(IntegerOrTruncated(*record)));
    return true;
}

bool GetParamF32(S_EFFECT_PARAM_VALUE* record, float* destination) {
    // A stored integer is read as signed from its low 32 bits, so 0xFFFFFFFF gives -1.0f.
    if (record->callback) return AskParamCallback(record, 0x00010004, destination);
    *destination = record->kind == 0 ? static_cast<float>(static_cast<std::int32_t>(record->value))
                                     : StoredParamFloat(*record);
    return true;
}

bool GetParamU32(S_EFFECT_PARAM_VALUE* record, std::uint32_t* destination) {
    // The kind is not consulted here: a record made from 1.0f gives 0x3F800000, not 1.
    if (record->callback) return AskParamCallback(record, 0x00020004, destination);
    *destination = static_cast<std::uint32_t>(record->value);
    return true;
}

bool GetParamVector(S_EFFECT_PARAM_VALUE* record, Vector4* destination) {
    if (record->callback) return AskParamCallback(record, 0x00030010, destination);
    if (record->value == 0) return false;
    // The record holds only the address, so the 16 bytes it points to must still be there when the
    // value is read.
    std::memcpy(destination, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(record->value)), 16);
    return true;
}

bool GetParamMatrix(S_EFFECT_PARAM_VALUE* record, Matrix44* destination) {
    if (record->callback) return AskParamCallback(record, 0x00040040, destination);
    if (record->value == 0) return false;
    std::memcpy(destination, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(record->value)), 64);
    return true;
}

bool GetParamColorByte(S_EFFECT_PARAM_VALUE* record, std::uint8_t* destination) {
    // The callback sees the same format word as from GetParamU8. Only a stored float is scaled:
    // 0.5f becomes 127.5 + 0.5 and gives 128, while a stored integer 128 passes through as it is.
    if (record->callback) return AskParamCallback(record, 0x00050001, destination);
    *destination = static_cast<std::uint8_t>(record->kind == 0 ? record->value
                                                               : TruncatedParamBits(StoredParamFloat(*record) * 255.0f + 0.5f));
    return true;
}

} // namespace fzgl
