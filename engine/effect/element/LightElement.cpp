/*
 * Moves parameter records in and out of the template light in the draw record of kinds 10 and 11,
 * and prepares the values their passes take from the CPU. Commands 16 and 17 share one copy
 * routine driven by a field table per kind; other commands go to the base handler. Emission state
 * is two words of the element, the pending count and the ring position, which AdvanceLightEmission
 * folds together after an emission pass.
 */
#include "engine/effect/element/LightElement.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/element/ElementCommands.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ElementShared.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/expr/ValueOperator.h"

#include <bit>
#include <cstring>

namespace fzgl {

namespace li = light;
namespace el = element;

namespace {

// One field of a parameter record: {record offset, draw record offset, bytes}; a u16
// field reads back as a whole u32 word.
struct SLightField {
    std::uint16_t record;
    std::uint16_t draw;
    std::uint16_t bytes;
};
// Record bytes 0 to 31 are covered except 12 to 15, the word a set ignores and a get clears.
constexpr SLightField kPointFields[] = {{0, 48, 12}, {16, 68, 4}, {20, 72, 4}, {24, 42, 2}, {28, 60, 4}};
constexpr SLightField kSpotFields[] = {{0, 48, 16},  {16, 64, 12}, {32, 84, 4}, {36, 88, 4}, {40, 42, 2},
                                       {44, 76, 4},  {48, 44, 2},  {52, 92, 4}, {56, 96, 4}};
// The words a get writes as 0: kind 10's 12-15, kind 11's 28-31.
constexpr std::uint32_t kPointZeroWord = 12;
constexpr std::uint32_t kSpotZeroWord = 28;

std::uint8_t* LightOperator(std::uint8_t* element, std::uint32_t k) {
    // Two hops: the element's link leads to a table of 4-byte links, and entry k of that table
    // leads to the operator.
    return EffectLinkTarget(EffectLinkTarget(element + li::kOperatorLinks) + 4 * k);
}

template <std::size_t N>
void CopyLightRecord(std::uint8_t* tpl, std::uint8_t* record, const SLightField (&fields)[N], std::uint32_t zeroWord,
                     bool set) {
    for (const SLightField& f : fields) {
        if (set) {
            std::memcpy(tpl + f.draw, record + f.record, f.bytes);
        } else if (f.bytes == 2) {
            // A set takes the first two bytes of the record's word, so a get widens the value: a
            // stored 7 comes back as the full word 7, with no stale upper bytes left in the
            // caller's record.
            SetEffectU32(record + f.record, EffectU16(tpl + f.draw));
        } else {
            std::memcpy(record + f.record, tpl + f.draw, f.bytes);
        }
    }
    if (!set) SetEffectU32(record + zeroWord, 0);
}

} // namespace

void LightHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument) {
    const std::uint32_t command = word & 0xFFu;
    if (command != 16 && command != 17) {
        HandleBaseCommand(element, word, argument);
        return;
    }
    std::uint8_t* record = ElementParameterRecord(argument);
    if (!record) return;
    std::uint8_t* tpl = ElementTemplate(element);
    // The spot layout reaches draw record byte 99, past the 96 bytes of a point light's template,
    // so the kind has to choose the table.
    if (ElementKind(element) == 10) CopyLightRecord(tpl, record, kPointFields, kPointZeroWord, command == 16);
    else CopyLightRecord(tpl, record, kSpotFields, kSpotZeroWord, command == 16);
}

void LightReset(std::uint8_t* element) {
    const std::uint32_t count = EffectU32(element + li::kOperatorCount);
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint8_t* op = LightOperator(element, k);
        BeginValueOperator(op);
        BindOperator(op, element);
    }
}

std::uint8_t LightCreateResources(std::uint8_t* element, IMemoryAllocator* allocator) {
    // The same buffer as any GPU element's, without a work buffer: lights draw nothing.
    return elementshared::CreateLightBuffer(element, allocator);
}

S_LIGHT_OUTPUT_CONSTANTS LightOutputConstants(const std::uint8_t* element, std::uint32_t startIndex,
                                              const std::uint32_t* request) {
    S_LIGHT_OUTPUT_CONSTANTS c{};
    c.maxParticles = EffectU32(element + el::kBlockCapacity);
    c.startIndex = startIndex;
    c.extraAttributeFlags = request ? request[0] : 0u;
    // Derived from the flags so that the two agree: flags 0xB give 3, a null request gives 0.
    c.extraAttributeCount = static_cast<std::uint32_t>(std::popcount(c.extraAttributeFlags));
    c.attenuationType = request ? request[1] : 0u;
    const float occlusion = EffectF32(element + li::kOcclusionRate);
    // A NaN rate reads as 0, as every clamp of the engine's.
    c.occlusionRate = occlusion > 1.0f ? 1.0f : occlusion > 0.0f ? occlusion : 0.0f;
    c.scatter[0] = EffectF32(element + li::kScatter);
    c.scatter[1] = EffectF32(element + li::kScatter + 4);
    return c;
}

void AdvanceLightEmission(std::uint8_t* element, std::uint32_t mainCapacity) {
    if (mainCapacity == 0) return; // a main element holds at least one particle
    // Summed in 64 bits so that it can't wrap before the modulo. Position 90 with 20 pending and a
    // capacity of 100 gives 10.
    const std::uint64_t next = std::uint64_t{EffectU32(element + li::kRingPosition)} + EffectU32(element + li::kPending);
    SetEffectU32(element + li::kRingPosition, static_cast<std::uint32_t>(next % mainCapacity));
    SetEffectU32(element + li::kPending, 0);
}

} // namespace fzgl
