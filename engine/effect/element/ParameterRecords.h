#pragma once
// The parameter records of an engine effect as a visitor sees them: every particle
// element record of every particle effect of every element of an effect object, each
// with its value block (the template particle new particles are filled from) and the
// byte offsets of its colour and size channels there. Records of kind 3 and 8 are
// groups holding further records. Rewriting a value block recolours or resizes what
// the record emits from then on.
#include <cstdint>

namespace fzgl {

class CEffectObject;

// The visitor of one record: the record and its value block.
using ParameterRecordVisitor = void (*)(std::uint8_t* record, std::uint8_t* valueBlock, void* context);

// Byte offsets into the value block, negative when the record has no such channel.
struct S_PARAMETER_RECORD_CHANNELS {
    std::int32_t colour[4]; // red, green, blue, alpha as f32
    std::int32_t size[3];   // f32
    std::int32_t integer;   // i32
};

// The particle effects of an element (null past the counts or for another effect type)
// and the record tables they hold.
std::uint32_t GetElementEffectCount(CEffectObject& object, std::uint32_t element);
// The effect's parameter table: the particle block, null when none.
std::uint8_t* GetParameterTable(CEffectObject& object, std::uint32_t element, std::uint32_t effect);
std::uint32_t GetParameterRecordCount(const std::uint8_t* table);
std::uint8_t* GetParameterRecord(std::uint8_t* table, std::uint32_t index);

std::int32_t GetRecordKind(const std::uint8_t* record);
bool IsGroupRecord(const std::uint8_t* record);
// A group's records in order; zero and null for a record that is not a group.
std::uint32_t GetSubRecordCount(const std::uint8_t* group);
std::uint8_t* GetSubRecord(std::uint8_t* group, std::uint32_t index);
// The sub-record `index` when it is itself a group, else null.
std::uint8_t* GetSubGroup(std::uint8_t* group, std::uint32_t index);

// The record's value block and kind handler: calls the visitor with both.
void VisitParameterRecord(std::uint8_t* record, ParameterRecordVisitor visitor, void* context);
// Sub-record `index` of the group visited; nothing when there is none.
void VisitSubRecord(std::uint8_t* group, std::uint32_t index, ParameterRecordVisitor visitor, void* context);
// The kind's byte colour in the value block (bytes blue, green, red, alpha), or null for
// a kind that keeps none.
std::uint8_t* GetParameterByteColour(std::uint8_t* record);
S_PARAMETER_RECORD_CHANNELS GetParameterRecordChannels(const std::uint8_t* record);

} // namespace fzgl
