/*
 * Converts between the parameter record that commands carry and the packed material state inside a
 * draw record or particle. Both directions ask IsFloatFormDrawMode whether the alpha reference
 * travels as a float or as an integer, so a mode must be classified alike on the way in and on the
 * way out.
 */
#include "engine/effect/element/ElementMaterial.h"

#include "engine/effect/data/EffectBytes.h"

namespace fzgl {

namespace {

// Material state: u16 primitive kind, flag byte, one byte, u32 draw data length, u16
// category, u16 draw mode, u16 material index, u8 alpha reference, u8 extra byte.
constexpr std::uint32_t kStateKind = 0;
constexpr std::uint32_t kStateCategory = 8;
constexpr std::uint32_t kStateMode = 10;
constexpr std::uint32_t kStateMaterial = 12;
constexpr std::uint32_t kStateAlpha = 14;
constexpr std::uint32_t kStateExtra = 15;
constexpr std::uint16_t kMeshInstanceKind = 6;

} // namespace

const std::uint8_t AlphaReferenceSteps[21] = {0,   0,   25,  38,  51,  64,  76,  89,  102, 115, 128,
                                              140, 153, 166, 179, 192, 204, 217, 230, 243, 255};

// The first list is compared with the whole mode, the second with its low byte. So 0x0192 counts
// through its low byte 146, while 0x0117, whose low byte is 23, does not.
bool IsFloatFormDrawMode(std::uint32_t mode) {
    switch (mode) {
    case 23: case 24: case 25: case 48: case 50: case 51: case 52: case 53: case 54: case 55: case 58: case 59: case 60:
        return true;
    default: break;
    }
    switch (mode & 0xFFu) {
    case 146: case 147: case 148: case 149: case 158: case 161: case 162: case 163: case 166: case 167: return true;
    default: return false;
    }
}

void MaterialFromRecord(std::uint8_t* state, const std::uint8_t* record) {
    const std::uint32_t mode = EffectU32(record + 12);
    if (IsFloatFormDrawMode(mode)) {
        // A NaN or huge float counts as the top step, a negative one as the first.
        const float scaled = EffectF32(record + 4) * 10.0f;
        // Steps are tenths of the float: 0.5 gives index 5 and reference 64, 1.0 gives index 10
        // and 128. Limiting before the cast keeps the conversion in range.
        const std::int32_t i = !(scaled < 20.0f) ? 20 : scaled < 0.0f ? 0 : static_cast<std::int32_t>(scaled);
        state[kStateAlpha] = i < 20 ? AlphaReferenceSteps[i] : 255;
    } else {
        // The integer form is stored 16 higher and cut to a byte; MaterialToRecord takes the 16
        // off again.
        state[kStateAlpha] = static_cast<std::uint8_t>(EffectU32(record) + 16u);
    }
    SetEffectU16(state + kStateCategory, EffectU16(record + 8));
    SetEffectU16(state + kStateMaterial, EffectU16(record + 20));
    state[kStateExtra] = record[16];
    if (EffectU16(state + kStateKind) == kMeshInstanceKind) {
        // This kind takes the low byte alone; the byte after it in the state keeps its value.
        state[kStateMode] = static_cast<std::uint8_t>(mode);
    } else {
        SetEffectU16(state + kStateMode, static_cast<std::uint16_t>(mode));
    }
}

void MaterialToRecord(std::uint8_t* record, const std::uint8_t* state) {
    const std::uint32_t mode = EffectU16(state + kStateMode);
    const std::uint8_t alpha = state[kStateAlpha];
    if (IsFloatFormDrawMode(mode)) {
        float form = 1.0f;
        // The first match wins: reference 0 stands at indices 0 and 1, so a stored 0.1 reads back
        // as 0.0. A reference that is no step reads back as 1.0.
        for (std::uint32_t i = 0; i <= 20; ++i) {
            if (AlphaReferenceSteps[i] == alpha) {
                form = static_cast<float>(i) / 10.0f;
                break;
            }
        }
        SetEffectU32(record, 0);
        SetEffectF32(record + 4, form);
    } else {
        SetEffectF32(record + 4, 1.0f);
        // References under 16 wrap: 10 becomes 0xFFFFFFFA, and adding 16 on the way back restores
        // 10.
        SetEffectU32(record, static_cast<std::uint32_t>(alpha) - 16u);
    }
    SetEffectU32(record + 8, EffectU16(state + kStateCategory));
    if (EffectU16(state + kStateKind) == kMeshInstanceKind) {
        record[12] = static_cast<std::uint8_t>(mode);
    } else {
        SetEffectU32(record + 12, mode);
    }
    SetEffectU32(record + 16, state[kStateExtra]);
    SetEffectU32(record + 20, EffectU16(state + kStateMaterial));
}

} // namespace fzgl
