// The colour override of an effect instance: a walk over the parameter records of its
// engine effect with a visitor that recolours and resizes what they emit.
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/EffectBytes.h"
#include "game/effect/EffectSystem.h"
#include "game/effect/NormalEffectObject.h"

#include <cstdint>

namespace Effect {

namespace {

// Groups nest at most this deep (the engine's load check holds them to it).
constexpr std::uint32_t kGroupDepthLimit = 16;

// factor x 255 truncated toward zero, its low 8 bits: 1.5 gives 126. The conversion goes
// through a saturating 64-bit step, so a huge or non-finite factor has a defined answer.
std::uint8_t ByteOfFactor(float factor) {
    // The three range tests keep the cast defined, since 9.2e18 lies just under the 64-bit limit.
    // A NaN fails them all and leaves 0, positive infinity ends as 255 and negative infinity as 0.
    // Negative factors wrap: -0.5 gives -127, whose low byte is 129.
    const double v = static_cast<double>(factor) * 255.0;
    std::int64_t whole = 0;
    if (v >= 9.2e18)
        whole = INT64_MAX;
    else if (v <= -9.2e18)
        whole = INT64_MIN;
    else if (v == v)
        whole = static_cast<std::int64_t>(v);
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(whole) & 0xFFu);
}

// A negative offset means the record has no such channel, and the block is then left alone.
void Scale(std::uint8_t* block, std::int32_t at, float factor) {
    if (at >= 0) fzgl::SetEffectF32(block + at, fzgl::EffectF32(block + at) * factor);
}

// The base values of a record's sizes: taken the first time the record is met, so every
// later override scales the same values. Null when the table is full.
const float* SizeBase(SColourOverrideWalk& walk, const std::uint8_t* record, const std::uint8_t* block,
                      const fzgl::S_PARAMETER_RECORD_CHANNELS& channels) {
    // The search comes before the capacity test, so a record already in the table keeps its base
    // even when no new one fits.
    for (std::uint32_t i = 0; i < *walk.baseCount; ++i)
        if (walk.bases[i].record == record) return walk.bases[i].base;
    if (*walk.baseCount >= SColourOverrideWalk::kSizeRecords) return nullptr;
    SColourOverrideWalk::SSizeBase& entry = walk.bases[(*walk.baseCount)++];
    entry.record = record;
    // This must read the block before the caller writes a scaled size into it. An axis without a
    // channel stores 0 as a placeholder that the caller skips by the same offset test.
    for (std::uint32_t k = 0; k < 3; ++k)
        entry.base[k] = channels.size[k] >= 0 ? fzgl::EffectF32(block + channels.size[k]) : 0.0f;
    return entry.base;
}

} // namespace

// Runs once per visited record, with the SColourOverrideWalk of ApplyColourOverrideNow as its
// context. The four apply flags are independent, so an unset one leaves its channels as they are.
// A record with byte colour has its bytes replaced, while one with float channels has them
// multiplied.
void ApplyColourOverride(std::uint8_t* record, std::uint8_t* block, void* context) {
    auto& walk = *static_cast<SColourOverrideWalk*>(context);
    const SColourOverride& o = *walk.record;
    const fzgl::S_PARAMETER_RECORD_CHANNELS channels = fzgl::GetParameterRecordChannels(record);
    std::uint8_t* bytes = fzgl::GetParameterByteColour(record);
    if (o.applyColour != 0) {
        if (bytes != nullptr) {
            // The bytes lie in blue, green, red, alpha order, so red goes to index 2.
            bytes[2] = ByteOfFactor(o.red);
            bytes[1] = ByteOfFactor(o.green);
            bytes[0] = ByteOfFactor(o.blue);
        } else {
            Scale(block, channels.colour[0], o.red);
            Scale(block, channels.colour[1], o.green);
            Scale(block, channels.colour[2], o.blue);
        }
    }
    if (o.applyAlpha != 0) {
        if (bytes != nullptr)
            bytes[3] = ByteOfFactor(o.alpha);
        else
            Scale(block, channels.colour[3], o.alpha);
    }
    if (o.applySize != 0) {
        // Sizes are written as factor times stored base, so overrides do not pile up: base 2 with
        // size 3 gives 6, and a later size 0.5 gives 1. A null base leaves the record's sizes
        // unchanged.
        if (const float* base = SizeBase(walk, record, block, channels))
            for (std::uint32_t k = 0; k < 3; ++k)
                if (channels.size[k] >= 0) fzgl::SetEffectF32(block + channels.size[k], o.size * base[k]);
    }
    if (o.applyValue != 0 && channels.integer >= 0) fzgl::SetEffectU32(block + channels.integer, static_cast<std::uint32_t>(o.value));
}

// An effect without a system counts as not deferring, so the engine object and an idle channel are
// enough for it.
bool CNormalEffectObject::CanWalkParametersNow() const {
    return m_engine != nullptr && !IsChannelBusy() && (m_system == nullptr || !m_system->IsDeferring());
}

void CNormalEffectObject::SetColourOverride(const SColourOverride& record, bool groupsOnly) {
    m_colourOverride = record;
    // Both members are stored before the test, so a postponed walk finds them later. A second call
    // made while one is pending replaces the first, and just the latest override is applied.
    m_overrideGroupsOnly = groupsOnly ? 1 : 0;
    // The channels may be building draw data from these records: never under them.
    if (!CanWalkParametersNow()) {
        m_overridePending = 1;
        return;
    }
    ApplyColourOverrideNow();
}

// Does not test the channel itself; the caller must have asked CanWalkParametersNow. The walk
// object points at the members for the size table and its count, so bases gathered here last into
// the next override.
void CNormalEffectObject::ApplyColourOverrideNow() {
    m_overridePending = 0;
    SColourOverrideWalk walk;
    walk.record = &m_colourOverride;
    walk.bases = m_sizeBases;
    walk.baseCount = &m_sizeBaseCount;
    VisitParameters(&ApplyColourOverride, &walk, m_overrideGroupsOnly != 0);
}

// Values already written into the blocks stay. Dropping the count matters because bases are found
// by record address, and an old entry could otherwise match a different record at the same
// address.
void CNormalEffectObject::ForgetColourOverride() {
    m_colourOverride = SColourOverride{};
    m_overridePending = m_overrideGroupsOnly = 0;
    m_sizeBaseCount = 0;
}

// A top-level group has its contents visited before itself. With groupsOnly set, groups at every
// walked level are visited and plain records are skipped. Without it, plain records and nested
// groups are visited, but a top-level group's own record is not.
void CNormalEffectObject::VisitParameters(fzgl::ParameterRecordVisitor visitor, void* context, bool groupsOnly) {
    if (m_engine == nullptr) return;
    for (std::uint32_t e = 0; e < m_engine->GetElementCount(); ++e) {
        for (std::uint32_t f = 0; f < fzgl::GetElementEffectCount(*m_engine, e); ++f) {
            std::uint8_t* table = fzgl::GetParameterTable(*m_engine, e, f);
            for (std::uint32_t r = 0; r < fzgl::GetParameterRecordCount(table); ++r) {
                std::uint8_t* record = fzgl::GetParameterRecord(table, r);
                if (fzgl::IsGroupRecord(record)) {
                    VisitGroup(record, visitor, context, groupsOnly);
                    if (groupsOnly) fzgl::VisitParameterRecord(record, visitor, context);
                } else if (!groupsOnly) {
                    fzgl::VisitParameterRecord(record, visitor, context);
                }
            }
        }
    }
}

// Goes depth first, so a nested group is visited after its contents. At depth 16 the call returns
// before reading anything, though the caller one level up still visits that group's own record.
void CNormalEffectObject::VisitGroup(std::uint8_t* group, fzgl::ParameterRecordVisitor visitor, void* context,
                                     bool groupsOnly, std::uint32_t depth) {
    if (depth >= kGroupDepthLimit) return;
    for (std::uint32_t s = 0; s < fzgl::GetSubRecordCount(group); ++s) {
        std::uint8_t* sub = fzgl::GetSubRecord(group, s);
        if (fzgl::IsGroupRecord(sub)) {
            VisitGroup(sub, visitor, context, groupsOnly, depth + 1);
            fzgl::VisitParameterRecord(sub, visitor, context);
        } else if (!groupsOnly) {
            fzgl::VisitParameterRecord(sub, visitor, context);
        }
    }
}

// A request made while the channel is busy is dropped, not kept as pending the way
// SetColourOverride does.
void CNormalEffectObject::VisitParameterRecordAt(std::uint32_t r, std::uint32_t e, std::uint32_t f, std::uint32_t s,
                                                 fzgl::ParameterRecordVisitor visitor, void* context) {
    if (IsChannelBusy() || m_engine == nullptr) return;
    if (std::uint8_t* group = m_engine->GetGroupElement(e, f, r)) fzgl::VisitSubRecord(group, s, visitor, context);
}

void CNormalEffectObject::VisitNestedParameterRecordAt(std::uint32_t r, std::uint32_t s1, std::uint32_t e,
                                                       std::uint32_t f, std::uint32_t s2,
                                                       fzgl::ParameterRecordVisitor visitor, void* context) {
    // The path is group r, its subgroup s1, then record s2 inside that. A missing step on the way
    // ends the call without a visit.
    if (IsChannelBusy() || m_engine == nullptr) return;
    std::uint8_t* group = m_engine->GetGroupElement(e, f, r);
    if (std::uint8_t* nested = group != nullptr ? fzgl::GetSubGroup(group, s1) : nullptr)
        fzgl::VisitSubRecord(nested, s2, visitor, context);
}

} // namespace Effect
