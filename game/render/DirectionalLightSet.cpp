/*
 * Keeps a table of directional light records for each view and turns it into the compact list that
 * lighting reads. Init must come first, since it fills the ring of free indices that Add draws
 * from. Add hands out an index, the record functions change the light through it, and Publish then
 * copies the usable records into the view's list. Edits to a record therefore reach the published
 * list only with the next Publish. A separate helper converts a direction into yaw and pitch.
 */
#include "game/render/DirectionalLightSet.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kBlackEpsilon = 0.000011920929f;
constexpr Vector4 kDefaultDirection{0.0f, -0.707107f, 0.707107f, 0.0f};
constexpr Vector4 kDefaultColour{1.0f, 1.0f, 1.0f, 0.0f};

// Both bounds are inclusive, and a NaN fails both comparisons, so it counts as not near zero.
bool IsNearZero(float v) { return v >= -kBlackEpsilon && v <= kBlackEpsilon; }

} // namespace

CDirectionalLightSet::CDirectionalLightSet() = default;

// Does not check the view, so callers pass one below kViews.
void CDirectionalLightSet::ClearPublished(std::uint32_t view) {
    for (SPublishedDirectionalLight& light : m_published[view]) light = SPublishedDirectionalLight{};
    m_publishedCount[view] = 0;
}

void CDirectionalLightSet::Init() {
    for (std::uint32_t v = 0; v < kViews; ++v) {
        ClearPublished(v);
        m_published[v][0].direction = kDefaultDirection;
        m_published[v][0].colour = {1.0f, 1.0f, 1.0f, 0.0f};
        for (std::uint32_t i = 1; i <= 2; ++i) {
            m_published[v][i].direction = {0.85f, -0.257107f, -0.457107f, 0.0f};
            m_published[v][i].colour = {0.0f, 0.0f, 0.0f, 0.0f};
        }
        // These hand-written entries stand in until the first Publish for the view, which clears
        // and rebuilds them from the records.
        m_publishedCount[v] = 2;
        m_ring[v] = SRing{};
        for (std::uint32_t i = 0; i < kLights; ++i) m_ring[v].slots[i] = i;
        m_ring[v].free = kLights;
        m_inUse[v] = 0;
        for (SDirectionalLight& record : m_records[v]) record = SDirectionalLight{};
        for (std::uint32_t d = 0; d < kDefaultLights; ++d) {
            const bool main = d == 0;
            // Add works on the ring and the in-use count, so both are reset before this loop. Only
            // the first default light gets flagA 1 and wordB 8.
            const std::uint32_t index =
                Add(v, kDefaultDirection, kDefaultColour, main ? 1 : 0, main ? 8u : 0u, 0u, 1.0f);
            m_defaults[v][d] = index;
            if (SDirectionalLight* record = GetRecord(v, index)) {
                record->parameters[0] = 3;
                record->parameters[1] = 3;
                record->parameters[2] = 1;
                record->parametersSet = 1;
            }
        }
    }
}

void CDirectionalLightSet::Reset() {
    for (std::uint32_t v = 0; v < kViews; ++v) {
        ClearPublished(v);
        for (SDirectionalLight& record : m_records[v]) record = SDirectionalLight{};
        m_inUse[v] = 0;
    }
}

std::uint32_t CDirectionalLightSet::Add(std::uint32_t view, const Vector4& direction, const Vector4& colour,
                                        std::uint8_t flagA, std::uint32_t wordB, std::uint32_t wordC,
                                        float intensity) {
    if (view >= kViews || m_inUse[view] >= kLights) return kNone;
    SRing& ring = m_ring[view];
    if (ring.free == 0) return kNone;
    const std::uint32_t index = ring.slots[ring.head];
    ring.head = (ring.head + 1) % kLights;
    --ring.free;
    if (index >= kLights) return kNone;
    SDirectionalLight& record = m_records[view][index];
    // Wipes what an earlier light left in the slot, including its parameters and published mark.
    record = SDirectionalLight{};
    record.direction = record.baseDirection = direction;
    record.colour = record.baseColour = colour;
    record.wordB = wordB;
    record.wordC = wordC;
    record.intensity = intensity;
    record.flagA = flagA;
    record.inUse = 1;
    ++m_inUse[view];
    return index;
}

// Checks the range only: a record that is not in use is returned too.
SDirectionalLight* CDirectionalLightSet::GetRecord(std::uint32_t view, std::uint32_t index) {
    return view < kViews && index < kLights ? &m_records[view][index] : nullptr;
}
const SDirectionalLight* CDirectionalLightSet::GetRecord(std::uint32_t view, std::uint32_t index) const {
    return view < kViews && index < kLights ? &m_records[view][index] : nullptr;
}

// An index out of range reads as 0, the same as a light whose intensity is 0.
float CDirectionalLightSet::GetIntensity(std::uint32_t view, std::uint32_t index) const {
    const SDirectionalLight* record = GetRecord(view, index);
    return record != nullptr ? record->intensity : 0.0f;
}

void CDirectionalLightSet::SetIntensity(std::uint32_t view, std::uint32_t index, float value) {
    if (SDirectionalLight* record = GetRecord(view, index)) record->intensity = value;
}

// Walks the records in index order and packs them without gaps. With records 0 to 3 in use and
// only 3 lit, 0 and 1 are kept, 2 is dropped, and 3 lands in place 2, giving a count of 3.
// Intensity is not copied or multiplied into the colour.
std::uint32_t CDirectionalLightSet::Publish(std::uint32_t view) {
    if (view >= kViews) return 0;
    ClearPublished(view);
    std::uint32_t& count = m_publishedCount[view];
    for (std::uint32_t k = 0; k < kLights && count < kLights; ++k) {
        SDirectionalLight& record = m_records[view][k];
        if (record.inUse == 0) continue;
        record.published = 0;
        // The first two are published even when black: lighting reads them by place.
        const bool black = IsNearZero(record.colour.x) && IsNearZero(record.colour.y) && IsNearZero(record.colour.z);
        if (black && k >= 2) continue;
        SPublishedDirectionalLight& out = m_published[view][count];
        out.direction = record.direction;
        out.colour = record.colour;
        for (std::uint32_t w = 0; w < 3; ++w) out.parameters[w] = record.parameters[w];
        // The fourth word tells readers whether the first three were set.
        out.parameters[3] = record.parametersSet != 0 ? 1u : 0u;
        out.wordB = record.wordB;
        out.wordC = record.wordC;
        out.flagA = record.flagA;
        record.published = 1;
        ++count;
    }
    return count;
}

// Yaw is 0 towards negative z and positive for negative x. Pitch is positive for a light pointing
// down and needs a unit-length direction, while yaw divides by the horizontal length itself. The
// default direction (0, -0.707107, 0.707107) gives c = -1, so yaw is about -3.14159 and pitch
// about 0.7854.
void LightDirectionToAngles(const Vector4& direction, float* yaw, float* pitch) {
    const float x = direction.x, y = direction.y, z = direction.z;
    float outYaw = 0.0f;
    // A vertical direction has no heading, so yaw stays 0 and the division by zero is avoided.
    if (!(IsNearZero(x) && IsNearZero(z))) {
        const float c = -z / std::sqrt(x * x + z * z);
        if (c == 0.0f) {
            outYaw = x < 0.0f ? 1.5707964f : -1.5707964f;
        } else {
            // Rounding can push the ratio just past 1, where acos would return NaN. As acos gives
            // only 0 to pi, the sign comes from x.
            outYaw = std::acos(std::clamp(c, -1.0f, 1.0f));
            if (x >= 0.0f) outYaw = -outYaw;
        }
    }
    if (yaw != nullptr) *yaw = outYaw;
    if (pitch != nullptr) *pitch = std::asin(std::clamp(-y, -1.0f, 1.0f));
}
