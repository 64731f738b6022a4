// Commands 16 and 17 of the kinds with parameter records of their own. A record is a
// material part (24 bytes, but not the chain's), then words copied to and from the draw
// record, then the draw state code; everything else a kind does not handle goes down its
// chain: the trails and the blade to the sprite's shared handler, the mesh and the chain
// through the plane's, the emitter group to the carrier group's.
#include "engine/effect/element/KindCommands.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectParam.h"
#include "engine/effect/draw/DrawStateCodes.h"
#include "engine/effect/element/ElementCommands.h"
#include "engine/effect/element/ElementMaterial.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"

#include <cstring>

namespace fzgl {

namespace {

constexpr std::uint32_t kSetDrawParameters = 16;
constexpr std::uint32_t kGetDrawParameters = 17;
constexpr std::uint32_t kDrawMaterialState = 32;

// {record offset, draw record offset, bytes}
struct SRecordField {
    std::uint8_t record;
    std::uint8_t draw;
    std::uint8_t bytes;
};
struct SKindRecord {
    bool material;
    std::uint8_t fieldCount;
    SRecordField fields[3];
    std::uint8_t codeAt;
};
// Kind 1 reads nothing at 40-43; kind 2 takes the size value there.
constexpr SKindRecord kFreeSpriteRecord = {true, 1, {{24, 48, 12}}, 36};
constexpr SKindRecord kPlaneRecord = {true, 1, {{24, 48, 16}}, 40};
constexpr SKindRecord kTrailRecord = {true, 2, {{24, 84, 4}, {28, 92, 4}}, 32};
constexpr SKindRecord kBladeRecord = {true, 3, {{24, 132, 4}, {28, 140, 4}, {32, 144, 4}}, 36};
// The mesh value (draw record 152) has a record place of its own, below.
constexpr SKindRecord kMeshRecord = {true, 1, {{24, 48, 16}}, 48};
constexpr SKindRecord kEmitterGroupRecord = {true, 2, {{24, 48, 4}, {28, 52, 4}}, 32};
constexpr SKindRecord kChainRecord = {false, 2, {{0, 64, 4}, {4, 72, 4}}, 8};

constexpr std::uint32_t kMeshValueAt = 152;
constexpr std::uint32_t kMeshDrawModeAt = 42;

bool IsParameterCommand(std::uint32_t word) {
    const std::uint32_t command = word & 0xFFu;
    return command == kSetDrawParameters || command == kGetDrawParameters;
}

void SetDrawState(std::uint8_t* element, std::uint32_t code) { SetElementDrawState(element, DrawStateFromCode(code)); }
std::uint32_t DrawStateCode(const std::uint8_t* element) { return DrawStateToCode(ElementFlags(element) & kElementDrawStateBits); }

// Commands 16 and 17 by the layout; false for any other command.
bool KindDrawParameters(std::uint8_t* element, std::uint32_t word, void** argument, const SKindRecord& layout) {
    if (!IsParameterCommand(word)) return false;
    std::uint8_t* record = ElementParameterRecord(argument);
    if (record == nullptr) return true;
    std::uint8_t* draw = ElementTemplate(element);
    if ((word & 0xFFu) == kSetDrawParameters) {
        if (layout.material) MaterialFromRecord(draw + kDrawMaterialState, record);
        for (std::uint32_t i = 0; i < layout.fieldCount; ++i)
            std::memcpy(draw + layout.fields[i].draw, record + layout.fields[i].record, layout.fields[i].bytes);
        SetDrawState(element, EffectU32(record + layout.codeAt));
    } else {
        if (layout.material) MaterialToRecord(record, draw + kDrawMaterialState);
        for (std::uint32_t i = 0; i < layout.fieldCount; ++i)
            std::memcpy(record + layout.fields[i].record, draw + layout.fields[i].draw, layout.fields[i].bytes);
        SetEffectU32(record + layout.codeAt, DrawStateCode(element));
    }
    return true;
}

// Draw modes whose mesh value travels in record bytes 44-47 (the others': 40-43).
bool MeshValueAtSecondWord(std::uint32_t mode) {
    switch (mode & 0xFFu) {
    case 150: case 151: case 152: case 153: case 156: case 157:
    case 161: case 162: case 163: case 164: case 165: case 167: return true;
    default: return false;
    }
}

} // namespace

void FreeSpriteHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument) {
    if (!KindDrawParameters(element, word, argument, kFreeSpriteRecord)) SharedHandleCommand(element, word, argument);
}

void PlaneHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument) {
    if (!KindDrawParameters(element, word, argument, kPlaneRecord)) SharedHandleCommand(element, word, argument);
}

void TrailHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument) {
    if (!KindDrawParameters(element, word, argument, kTrailRecord)) SharedHandleCommand(element, word, argument);
}

void BladeHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument) {
    if (!KindDrawParameters(element, word, argument, kBladeRecord)) TrailHandleCommand(element, word, argument);
}

void MeshHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument) {
    if (!KindDrawParameters(element, word, argument, kMeshRecord)) {
        PlaneHandleCommand(element, word, argument);
        return;
    }
    std::uint8_t* record = ElementParameterRecord(argument);
    if (record == nullptr) return;
    std::uint8_t* draw = ElementTemplate(element);
    // The mode is the one the material part just set (for a get, the standing one).
    const std::uint32_t at = MeshValueAtSecondWord(EffectU16(draw + kMeshDrawModeAt)) ? 44 : 40;
    if ((word & 0xFFu) == kSetDrawParameters) {
        std::memcpy(draw + kMeshValueAt, record + at, 4);
    } else {
        SetEffectU64(record + 40, 64);
        std::memcpy(record + at, draw + kMeshValueAt, 4);
    }
}

void ChainHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument) {
    if (!KindDrawParameters(element, word, argument, kChainRecord)) PlaneHandleCommand(element, word, argument);
}

void GroupCommandEnd(std::uint8_t* element, std::uint32_t word, void** argument) {
    switch (word & 0xFFu) {
    case 6: {
        auto* value = argument ? static_cast<S_EFFECT_PARAM_VALUE*>(*argument) : nullptr;
        if (value) SetParticleParameter(element, value);
        break;
    }
    case kSetDrawParameters:
    case kGetDrawParameters: {
        // The group's record is its draw state code alone.
        std::uint8_t* record = ElementParameterRecord(argument);
        if (record == nullptr) break;
        if ((word & 0xFFu) == kSetDrawParameters) SetDrawState(element, EffectU32(record));
        else SetEffectU32(record, DrawStateCode(element));
        break;
    }
    default: HandleBaseCommand(element, word, argument); break;
    }
}

bool EmitterGroupDrawParameters(std::uint8_t* element, std::uint32_t word, void** argument) {
    return KindDrawParameters(element, word, argument, kEmitterGroupRecord);
}

} // namespace fzgl
