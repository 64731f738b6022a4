/*
 * Carries out the commands sent to a particle element. The low byte of the command word names the
 * command and the next byte a target class; SharedHandleCommand sends colour and material changes
 * to the template with or without the live particles, commands 16 and 17 to the draw record
 * exchange, and the rest to HandleBaseCommand. What differs between kinds goes through the
 * element's operation table. Changes to live particles use the shared pool walk, which moves the
 * element's block cursor. A parameter value may come from a callback, so the setters write after
 * its read has succeeded.
 */
#include "engine/effect/element/ElementCommands.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectParam.h"
#include "engine/effect/draw/DrawStateCodes.h"
#include "engine/effect/element/ElementMaterial.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ElementShared.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/ParticleMotion.h"

#include <cstring>

namespace fzgl {

namespace {

namespace el = element;
constexpr std::uint32_t kSecondCallback = 400;
// The draw record's material state starts at byte 32, so this is the state's material index (12)
// and kDrawModeAt its mode (10). Live particles keep their index at the same offset.
constexpr std::uint32_t kMaterialIndexAt = 44;
constexpr std::uint32_t kDrawModeAt = 42;
constexpr std::uint32_t kSizeValueAt = 60;
constexpr std::uint32_t kFlagPlays = 0x20;
constexpr std::uint32_t kColourClass = 0x93;

// Indexed by parameter id: 11 gives attribute 36 and 33 gives 54. Ids 15 and 16 map to -1 because
// a whole colour and a material index have branches of their own in SetColorParameter.
constexpr std::int32_t kParameterAttributeMap[34] = {
    9,  7,  -1, -1, 4,  28, 29, 30, 10, 31, 32, 36, 37, 38, 39, -1, -1,
    -1, -1, -1, -1, -1, -1, 4,  43, 44, 45, 21, 46, 47, 51, 52, 53, 54,
};
// Float attributes of red, green, blue, alpha by colour byte (0 blue .. 3 alpha), and
// their twins.
constexpr std::uint32_t kChannelFloat[4] = {38, 37, 36, 39};
constexpr std::uint32_t kChannelTwin[4] = {53, 52, 51, 54};

std::uint8_t* Attr(const std::uint8_t* element, std::uint8_t* particle, std::uint32_t id) {
    const std::int32_t offset = ElementAttributeOffset(element, id);
    return offset < 0 ? nullptr : particle + offset;
}
// The byte-to-float form colours take in particles.
float ColourFloat(std::uint32_t byte) {
    // Rounds up to the next 1/4096, so 255 gives exactly 1.0, 0 gives 0.0 and 128 gives 2057/4096,
    // about 0.5022.
    return static_cast<float>((byte * 4096u + 254u) / 255u) / 4096.0f;
}
void* ArgumentPointer(void** argument) { return argument ? *argument : nullptr; }

// Other ids: the record's value into the mapped attribute of every live particle.
void SetMappedAttribute(std::uint8_t* element, S_EFFECT_PARAM_VALUE* value) {
    const std::int32_t id = ParameterAttribute(value->id);
    // The offset belongs to the element and not to the single particle, so this one test before
    // the walk also guarantees that Attr returns no null inside it.
    if (id < 0 || ElementAttributeOffset(element, static_cast<std::uint32_t>(id)) < 0) return;
    // The callback's value, or the stored float's or integer's bits as they stand.
    std::uint32_t bits = static_cast<std::uint32_t>(value->value);
    // The callback is asked once, before the walk, so the particles share one value; when it fails
    // they keep what they had.
    if (value->callback) {
        float f;
        if (!GetParamF32(value, &f)) return;
        std::memcpy(&bits, &f, 4);
    }
    elementshared::ForEachLiveParticle(element, [&](std::uint8_t* particle, SPoolBlock*) {
        SetEffectU32(Attr(element, particle, static_cast<std::uint32_t>(id)), bits);
    });
}

bool SizedMode(std::uint32_t mode) { return mode == 11 || mode == 12 || mode == 15 || mode == 16; }

// Commands 16 and 17 of the sprite: material, colour, width, height, the size value of
// the sized modes, the draw state.
void DrawParameters(std::uint8_t* element, std::uint32_t command, void** argument) {
    std::uint8_t* record = ElementParameterRecord(argument);
    if (!record) return;
    std::uint8_t* draw = ElementTemplate(element);
    if (command == 16) {
        // Both reads must come before MaterialFromRecord, which overwrites the mode: the state
        // begins at draw + 32 and holds its mode 10 bytes in, at 42.
        const bool wasSized = SizedMode(EffectU16(draw + kDrawModeAt));
        const std::uint16_t keptMode = EffectU16(draw + kDrawModeAt);
        MaterialFromRecord(draw + 32, record);
        const bool sized = SizedMode(EffectU32(record + 12) & 0xFFFFu);
        // A command cannot turn a sized mode into an unsized one or the reverse: the old mode is
        // put back and the size value is left alone, while the other material fields stay applied.
        // The size value is taken over when both modes are sized.
        if (sized != wasSized) SetEffectU16(draw + kDrawModeAt, keptMode);
        else if (sized) SetEffectU32(draw + kSizeValueAt, EffectU32(record + 36));
        std::memcpy(draw + 48, record + 24, 12);
        SetElementDrawState(element, DrawStateFromCode(EffectU32(record + 40)));
    } else {
        MaterialToRecord(record, draw + 32);
        std::memcpy(record + 24, draw + 48, 12);
        // Outside the sized modes the template's size value is not reported; a constant takes its
        // place, so the record field is filled either way.
        SetEffectU32(record + 36, SizedMode(EffectU16(draw + kDrawModeAt)) ? EffectU32(draw + kSizeValueAt) : 0x42800000u);
        SetEffectU32(record + 40, DrawStateToCode(ElementFlags(element) & kElementDrawStateBits));
    }
}

} // namespace

std::uint8_t* ElementParameterRecord(void** argument) {
    auto* slot = static_cast<std::uint8_t*>(ArgumentPointer(argument));
    if (!slot) return nullptr;
    std::uint8_t* record;
    // The pointer lies 8 bytes in, behind the u32 record type and its padding, and is copied
    // bytewise so the slot needs no alignment.
    std::memcpy(&record, slot + 8, sizeof record);
    return record;
}

std::int32_t ParameterAttribute(std::uint32_t id) { return id < 34 ? kParameterAttributeMap[id] : -1; }

void HandleBaseCommand(std::uint8_t* element, std::uint32_t word, void** argument) {
    switch (word & 0xFFu) {
    case 0: {
        std::uint32_t on = 0;
        // The on value is taken from the first four bytes of the argument slot itself, not from
        // memory the slot points to. A null argument stops the element.
        if (argument) std::memcpy(&on, argument, 4);
        const std::uint32_t flags = ElementFlags(element);
        SetElementFlags(element, on ? flags | kFlagPlays : flags & ~kFlagPlays);
        break;
    }
    case 1: ResetElement(element); break;
    case 8: {
        auto* pair = static_cast<std::uint8_t*>(ArgumentPointer(argument));
        if (!pair) break;
        std::memcpy(element + el::kCallback, pair, 16);
        // Must follow the copy: the refresh looks at the stored pointer to choose the motion's
        // dispatch. A pair with a null first word thus takes the callback away again.
        ElementOps(element).refreshCallback(element);
        break;
    }
    case 9: {
        auto* pair = static_cast<std::uint8_t*>(ArgumentPointer(argument));
        if (pair) std::memcpy(element + kSecondCallback, pair, 16);
        break;
    }
    case 10: {
        auto* pair = static_cast<std::uint8_t*>(ArgumentPointer(argument));
        if (!pair) break;
        const std::uint32_t which = EffectU32(pair);
        const std::uint64_t value = EffectU64(pair + 8);
        // Goes through the operation table instead of writing the field, so that a group can hand
        // the value on to its children, as GroupSetParticleManager does.
        if (which == 0) ElementOps(element).setParticleManager(element, reinterpret_cast<void*>(static_cast<std::uintptr_t>(value)));
        else if (which == 1) ElementOps(element).setProxyParamA(element, value);
        else if (which == 2) ElementOps(element).setProxyParamB(element, value);
        break;
    }
    default: break;
    }
}

void SendElementCommand(std::uint8_t* element, std::uint32_t word, void** argument) {
    void* own[1] = {argument ? *argument : nullptr};
    ElementOps(element).handleCommand(element, word, own);
}

void SetElementSecondCallback(std::uint8_t* element, void* value, void* context) {
    SetElementPointer(element, kSecondCallback, value);
    SetElementPointer(element, kSecondCallback + 8, context);
}

void SetElementDrawState(std::uint8_t* element, std::uint32_t state) {
    SetElementFlags(element, (ElementFlags(element) & ~kElementDrawStateBits) | (state & kElementDrawStateBits));
}


bool HasGpuProxy(std::uint8_t* element) {
    return (ElementFlags(element) & el::kFlagGpu) && ElementOps(element).getProxyDesc(element) != nullptr;
}

void SharedHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument) {
    const std::uint32_t command = word & 0xFFu;
    if (command == 6) {
        auto* value = static_cast<S_EFFECT_PARAM_VALUE*>(ArgumentPointer(argument));
        if (!value) return;
        if (((word >> 8) & 0xFFu) == kColourClass) SetDrawColorChannel(element, value);
        else SetColorParameter(element, value);
    } else if (command == 16 || command == 17) {
        DrawParameters(element, command, argument);
    } else {
        HandleBaseCommand(element, word, argument);
    }
}

void SharedRefreshCallback(std::uint8_t* element) {
    if (!(ElementFlags(element) & el::kFlagArmed) || EffectI32(element + el::kMotionLink) == 0) return;
    // The choice is stored in the motion object and not made per particle, so code that changes
    // the callback pointer has to run this again.
    SetMotionDispatch(EffectLinkTarget(element + el::kMotionLink), ElementPointer<void>(element, el::kCallback) != nullptr);
}

void SetElementCallback(std::uint8_t* element, void (*callback)(std::uint8_t*, std::uint8_t*, float), void* context) {
    SetElementPointer(element, el::kCallback, reinterpret_cast<void*>(callback));
    SetElementPointer(element, el::kCallback + 8, context);
    ElementOps(element).refreshCallback(element);
}

void SetDrawColorChannel(std::uint8_t* element, S_EFFECT_PARAM_VALUE* value) {
    // The sprite's at 48, the trails' at 84, the blade's at 132, the chain's at 64 (its
    // 48 holds the draw callback).
    std::uint8_t* colour = ElementOps(element).getColorBytes(element, ElementTemplate(element));
    if (!colour) return;
    switch (value->id) {
    case 11: GetParamU8(value, colour + 2); break;
    case 12: GetParamU8(value, colour + 1); break;
    case 13: GetParamU8(value, colour + 0); break;
    case 14: GetParamU8(value, colour + 3); break;
    case 15: {
        std::uint32_t c;
        if (GetParamU32(value, &c)) SetEffectU32(colour, c);
        break;
    }
    case 16: {
        std::uint16_t index;
        if (GetParamU16(value, &index)) SetEffectU16(ElementTemplate(element) + kMaterialIndexAt, index);
        break;
    }
    default: break;
    }
}

namespace {

// The channels in `mask` (bit = colour byte index) carried from `from` to `to` in one walk
// over the live particles; each channel as its own rescale would do it.
void RescaleParticleColour(std::uint8_t* element, std::uint32_t mask, const std::uint8_t* from, const std::uint8_t* to) {
    const S_PARTICLE_ELEMENT_OPS& ops = ElementOps(element);
    struct Channel {
        std::uint32_t byte;
        std::uint32_t from, to;
        float scale, fresh;
        std::int32_t floatAt, twinAt;
    } channels[4];
    std::uint32_t count = 0;
    for (std::uint32_t c = 0; c < 4; ++c) {
        // A channel whose old value is 0 is kept even when the new one is 0 too: it has no ratio,
        // and its particles are then set to the new value outright.
        if (!(mask & (1u << c)) || (from[c] == to[c] && from[c] != 0)) continue; // an unchanged channel stays
        channels[count++] = {c, from[c], to[c], from[c] ? static_cast<float>(to[c]) / static_cast<float>(from[c]) : 0.0f,
                             ColourFloat(to[c]), ElementAttributeOffset(element, kChannelFloat[c]),
                             ElementAttributeOffset(element, kChannelTwin[c])};
    }
    if (count == 0) return;
    elementshared::ForEachLiveParticle(element, [&](std::uint8_t* particle, SPoolBlock*) {
        // A particle without colour bytes is passed over whole, its float attributes included.
        std::uint8_t* bytes = ops.getColorBytes(element, particle);
        if (!bytes) return;
        for (std::uint32_t k = 0; k < count; ++k) {
            const Channel& ch = channels[k];
            if (ch.from) {
                // A particle brighter than the old base can pass 255 in proportion: it
                // stays at full.
                const std::uint32_t b = bytes[ch.byte] * ch.to / ch.from;
                // With the base going from 200 to 100, a particle's 101 becomes 50, as the
                // division truncates. From 200 to 255, a 250 would become 318 and is held at 255.
                bytes[ch.byte] = static_cast<std::uint8_t>(b > 255u ? 255u : b);
                // The float forms take the same ratio without a limit, so they can pass 1.0 where
                // the byte stops at 255.
                for (const std::int32_t at : {ch.floatAt, ch.twinAt})
                    if (at >= 0) SetEffectF32(particle + at, EffectF32(particle + at) * ch.scale);
            } else {
                bytes[ch.byte] = static_cast<std::uint8_t>(ch.to);
                for (const std::int32_t at : {ch.floatAt, ch.twinAt})
                    if (at >= 0) SetEffectF32(particle + at, ch.fresh);
            }
        }
    });
}

} // namespace

void SetColorParameter(std::uint8_t* element, S_EFFECT_PARAM_VALUE* value) {
    std::uint8_t* colour = ElementOps(element).getColorBytes(element, ElementTemplate(element));
    if (value->id >= 11 && value->id <= 14) {
        static constexpr std::uint32_t kByteOf[4] = {2, 1, 0, 3};
        const std::uint32_t channel = kByteOf[value->id - 11];
        // The old byte has to be saved first: GetParamU8 writes straight into the template, and
        // the ratio for the particles needs both values.
        const std::uint8_t from = colour[channel];
        if (GetParamU8(value, colour + channel)) RescaleParticleColorChannel(element, channel, from, colour[channel]);
    } else if (value->id == 15) {
        std::uint8_t from[4];
        std::memcpy(from, colour, 4);
        std::uint32_t c;
        if (!GetParamU32(value, &c)) return;
        SetEffectU32(colour, c);
        // Red, green, blue and alpha, each from its old byte to its new: the channels are
        // apart, so one walk carries all four.
        RescaleParticleColour(element, 0xFu, from, colour);
    } else if (value->id == 16) {
        std::uint8_t* at = ElementTemplate(element) + kMaterialIndexAt;
        const std::uint16_t from = EffectU16(at);
        std::uint16_t to;
        if (!GetParamU16(value, &to)) return;
        SetEffectU16(at, to);
        // The particles move by the difference, so one that was 2 above the template stays 2 above
        // it. The subtraction wraps in 16 bits: 10 to 7 gives 0xFFFD, and adding that to 12 gives
        // 9.
        ShiftParticleMaterialIndex(element, static_cast<std::uint16_t>(to - from));
    } else {
        SetMappedAttribute(element, value);
    }
}

void SetParticleParameter(std::uint8_t* element, S_EFFECT_PARAM_VALUE* value) {
    if (value->id != 15) {
        SetMappedAttribute(element, value);
        return;
    }
    std::int32_t at[4];
    bool any = false;
    for (std::uint32_t c = 0; c < 4; ++c) {
        at[c] = ElementAttributeOffset(element, 36 + c);
        any = any || at[c] >= 0;
    }
    // Particles with none of the four attributes have nowhere to put a colour, so this returns
    // before a value is asked for.
    if (!any) return;
    std::uint32_t colour;
    if (!GetParamU32(value, &colour)) return;
    // Memory order blue, green, red, alpha; attributes 36 red, 37 green, 38 blue, 39 alpha.
    const float f[4] = {ColourFloat((colour >> 16) & 0xFFu), ColourFloat((colour >> 8) & 0xFFu), ColourFloat(colour & 0xFFu),
                        ColourFloat(colour >> 24)};
    // Unlike SetColorParameter this overwrites and does not scale. A colour of 0x80FF0000 writes
    // red 1.0, green 0, blue 0 and alpha about 0.502.
    elementshared::ForEachLiveParticle(element, [&](std::uint8_t* particle, SPoolBlock*) {
        for (std::uint32_t c = 0; c < 4; ++c)
            if (at[c] >= 0) SetEffectF32(particle + at[c], f[c]);
    });
}

void RescaleParticleColorChannel(std::uint8_t* element, std::uint32_t channel, std::uint8_t from, std::uint8_t to) {
    std::uint8_t f[4] = {}, t[4] = {};
    // The other entries stay 0 and are not read, because the mask names this one channel.
    f[channel] = from, t[channel] = to;
    RescaleParticleColour(element, 1u << channel, f, t);
}

void ShiftParticleMaterialIndex(std::uint8_t* element, std::uint16_t delta) {
    elementshared::ForEachLiveParticle(element, [&](std::uint8_t* particle, SPoolBlock*) {
        SetEffectU16(particle + kMaterialIndexAt, static_cast<std::uint16_t>(EffectU16(particle + kMaterialIndexAt) + delta));
    });
}

} // namespace fzgl
