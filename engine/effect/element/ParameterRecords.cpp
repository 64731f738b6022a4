/*
 * Gives outside code bounds-checked access to the element records of an effect object. The path
 * runs from object to container to particle effect, whose block is the parameter table, then to a
 * record and, for groups, down through sub-records. Lookups answer null or 0 when a step fails,
 * and the next step accepts that, so calls can be chained. Visitors receive a record together with
 * its template.
 */
#include "engine/effect/element/ParameterRecords.h"

#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/GroupElement.h"
#include "engine/effect/element/ParticleElement.h"

namespace fzgl {

namespace {

// Attributes of the particle layout: the scaled sizes and the float colour.
constexpr std::uint32_t kSizeAttribute = 33;
constexpr std::uint32_t kColourAttribute = 36;

} // namespace

std::uint32_t GetElementEffectCount(CEffectObject& object, std::uint32_t element) {
    return element < object.GetContainerCount() ? object.Container(element).m_childCount : 0u;
}

std::uint8_t* GetParameterTable(CEffectObject& object, std::uint32_t element, std::uint32_t effect) {
    if (effect >= GetElementEffectCount(object, element)) return nullptr;
    CEffect* child = object.Container(element).m_children[effect];
    // The type has to be checked before the cast below, since a container's children may be other
    // effects.
    if (child == nullptr || child->m_type != kParticleEffectType) return nullptr;
    return static_cast<CParticleEffect*>(child)->m_block;
}

std::uint32_t GetParameterRecordCount(const std::uint8_t* table) {
    return table != nullptr ? BlockItemCount(table, kElementTable) : 0u;
}

std::uint8_t* GetParameterRecord(std::uint8_t* table, std::uint32_t index) {
    // A null table counts 0 records, so this one comparison covers it as well.
    return index < GetParameterRecordCount(table) ? BlockItem(table, kElementTable, index) : nullptr;
}

std::int32_t GetRecordKind(const std::uint8_t* record) { return ElementKind(record); }

// Must come before any read of the child list: other kinds use the same offsets for their own
// data, as the mesh kind does with its axis scales at 560.
bool IsGroupRecord(const std::uint8_t* record) {
    const std::int32_t kind = GetRecordKind(record);
    return kind == 3 || kind == 8;
}

std::uint32_t GetSubRecordCount(const std::uint8_t* group) {
    // A link of 0 means there is no list, whatever the count says.
    if (!IsGroupRecord(group) || EffectI32(group + group::kChildren) == 0) return 0;
    return EffectU32(group + group::kChildCount);
}

std::uint8_t* GetSubRecord(std::uint8_t* group, std::uint32_t index) {
    if (index >= GetSubRecordCount(group)) return nullptr;
    return EffectLinkTarget(EffectLinkTarget(group + group::kChildren) + 4 * index);
}

std::uint8_t* GetSubGroup(std::uint8_t* group, std::uint32_t index) {
    std::uint8_t* sub = GetSubRecord(group, index);
    // Null is tested first because IsGroupRecord reads the record.
    return sub != nullptr && IsGroupRecord(sub) ? sub : nullptr;
}

void VisitParameterRecord(std::uint8_t* record, ParameterRecordVisitor visitor, void* context) {
    // Accepting null lets VisitSubRecord pass on an index past the end, which then visits nothing.
    if (record == nullptr || visitor == nullptr) return;
    visitor(record, ElementTemplate(record), context);
}

void VisitSubRecord(std::uint8_t* group, std::uint32_t index, ParameterRecordVisitor visitor, void* context) {
    VisitParameterRecord(GetSubRecord(group, index), visitor, context);
}

std::uint8_t* GetParameterByteColour(std::uint8_t* record) {
    // The template takes the place of a live particle in the kind's own operation. The record must
    // not be null.
    return ElementOps(record).getColorBytes(record, ElementTemplate(record));
}

// Answers byte offsets, not values: colour[2] is attribute 38 and size[2] attribute 35. An
// attribute the layout lacks has a negative offset, so test each one before adding it to a
// particle pointer.
S_PARAMETER_RECORD_CHANNELS GetParameterRecordChannels(const std::uint8_t* record) {
    S_PARAMETER_RECORD_CHANNELS c{};
    for (std::uint32_t i = 0; i < 4; ++i) c.colour[i] = ElementAttributeOffset(record, kColourAttribute + i);
    for (std::uint32_t i = 0; i < 3; ++i) c.size[i] = ElementAttributeOffset(record, kSizeAttribute + i);
    // No kind keeps an integer a visitor may replace.
    c.integer = -1;
    return c;
}

} // namespace fzgl
