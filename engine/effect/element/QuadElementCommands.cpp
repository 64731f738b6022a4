// Commands 16 and 17 of the free sprite (kind 1) and the plane (kind 2): their
// parameter records set and read the material state and the template's colour and
// sizes, and the element's draw state through its code. Every other command goes to
// the shared handler of kind 0.
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/draw/DrawStateCodes.h"
#include "engine/effect/element/ElementCommands.h"
#include "engine/effect/element/ElementMaterial.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/element/QuadElementCommands.h"

#include <cstring>

namespace fzgl {

namespace {

constexpr std::uint32_t kSetParameters = 16;
constexpr std::uint32_t kGetParameters = 17;
constexpr std::uint32_t kMaterialState = 32;
constexpr std::uint32_t kTemplateValues = 48; // colour, width, height, size value

// The record the argument block {u32 record type, record pointer} names, or null.
std::uint8_t* ParameterRecord(void** argument) {
    if (argument == nullptr || *argument == nullptr) return nullptr;
    std::uint8_t* record = nullptr;
    std::memcpy(&record, static_cast<std::uint8_t*>(*argument) + 8, sizeof(record));
    return record;
}

// `values` template words after the colour (kind 1: width, height; kind 2: with the
// size value), then the draw state code.
void QuadHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument, std::uint32_t values) {
    const std::uint32_t command = word & 0xFFu;
    if (command != kSetParameters && command != kGetParameters) {
        ParticleElementOpTable[0].handleCommand(element, word, argument);
        return;
    }
    std::uint8_t* record = ParameterRecord(argument);
    if (record == nullptr) return;
    std::uint8_t* drawRecord = ElementTemplate(element);
    const std::uint32_t bytes = 4u * (1u + values);
    const std::uint32_t codeAt = 24u + bytes;
    if (command == kSetParameters) {
        MaterialFromRecord(drawRecord + kMaterialState, record);
        std::memcpy(drawRecord + kTemplateValues, record + 24, bytes);
        const std::uint32_t state = DrawStateFromCode(EffectU32(record + codeAt));
        SetElementFlags(element, (ElementFlags(element) & ~kElementDrawStateBits) | state);
    } else {
        MaterialToRecord(record, drawRecord + kMaterialState);
        std::memcpy(record + 24, drawRecord + kTemplateValues, bytes);
        SetEffectU32(record + codeAt, DrawStateToCode(ElementFlags(element) & kElementDrawStateBits));
    }
}

} // namespace

void FreeSpriteHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument) {
    QuadHandleCommand(element, word, argument, 2);
}

void PlaneHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument) {
    QuadHandleCommand(element, word, argument, 3);
}

} // namespace fzgl
