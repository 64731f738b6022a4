/*
 * Takes a light from slot to screen in a fixed array: Init fills the ring of free indices, Add
 * takes one, Animate computes colour and position for a step, and BuildVisibleList copies what a
 * view sees into its table. Until Init has run the ring is empty and Add fails. Animate only marks
 * a finished light with remove; its index returns to the ring when the next BuildVisibleList, for
 * either view, finds the mark. Indices are reused, so a holder must drop one once its light is
 * gone.
 */
#include "game/render/PointLightPool.h"

#include "game/render/LightColour.h"

#include "source/system/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr float kTiny = 0.000011920929f;
constexpr float kFadeOut = 30.0f;

// A clock or cycle as a whole count; values from a damaged preset stay in range.
std::uint32_t WholeCount(float value) {
    if (!(value > 0.0f)) return 0;
    // 4294967040 is the largest float below 2^32; converting 2^32 or more to a 32-bit integer
    // would be undefined. NaN was already turned into 0 by the negated test above.
    return value >= 4294967040.0f ? 4294967040u : static_cast<std::uint32_t>(value);
}

Vector4 Scaled(const Vector4& v, float s) { return Vector4{v.x * s, v.y * s, v.z * s, v.w * s}; }

} // namespace

// Range 10, ratio 0.5 and exponent 2 give (25, 3, 1, 100). Add builds the same vector for its
// record, so the two formulas must change together.
void SetPointLightAttenuation(SPointLightDescription* description, float range, float ratio, float exponent) {
    const float reach = range * ratio;
    description->attenuation = Vector4{reach * reach, exponent + 1.0f, 1.0f, range * range};
}

CPointLightPool::CPointLightPool() {
    std::memset(m_records, 0, sizeof(m_records));
    std::memset(m_ring, 0, sizeof(m_ring));
    for (std::uint32_t v = 0; v < kViews; ++v) ClearVisible(v, false);
}

void CPointLightPool::ClearVisible(std::uint32_t view, bool placeholder) {
    SPointLightDescription shown;
    if (placeholder) {
        shown.position = {0, 0, 0, 1};
        shown.colour = {1, 1, 1, 1};
        shown.third = {0.2f, 0.2f, 0.2f, 1.0f};
        shown.attenuation = {1.0f, 0.1f, 0.01f, 2500.0f};
    } else {
        shown.position = Vector4{};
    }
    if (placeholder) {
        for (std::uint32_t i = 0; i < kLights; ++i) {
            m_visible[view][i] = shown;
            for (std::uint32_t& word : m_visibleParameters[view][i]) word = 0;
            m_visibleShadowFlags[view][i] = 0;
            m_visibleFlagBytes[view][i] = 0;
        }
        // The mark covers the whole table, so a first build that lists 3 lights clears the
        // placeholders from 3 to 511.
        m_visibleWritten[view] = kLights;
    } else {
        ClearVisibleTail(view, 0);
    }
    m_visibleCount[view] = 0;
}

void CPointLightPool::ClearVisibleTail(std::uint32_t view, std::uint32_t from) {
    // Past the written mark the table is clear already: a frame clears only what the
    // frames before it wrote, not the whole table.
    for (std::uint32_t i = from; i < m_visibleWritten[view]; ++i) {
        m_visible[view][i] = SPointLightDescription{};
        m_visible[view][i].position = Vector4{};
        for (std::uint32_t& word : m_visibleParameters[view][i]) word = 0;
        m_visibleShadowFlags[view][i] = 0;
        m_visibleFlagBytes[view][i] = 0;
    }
    if (m_visibleWritten[view] > from) m_visibleWritten[view] = from;
}

void CPointLightPool::Init() {
    for (std::uint32_t v = 0; v < kViews; ++v) ClearVisible(v, true);
    std::memset(m_records, 0, sizeof(m_records));
    // PushFree writes at m_head + m_free, so both start at 0; after the loop the ring holds 0 to
    // 511 in order.
    m_free = m_head = 0;
    for (std::uint32_t i = 0; i < kLights; ++i) {
        m_records[i].intensityPreset = -1;
        m_records[i].visibleIndex = -1;
        PushFree(i);
    }
    m_live = 0;
    m_timeStep = 1.0f;
}

void CPointLightPool::PushFree(std::uint32_t index) {
    if (m_free >= kLights) return;
    // The ring is a queue: the oldest free index sits at m_head and a new one goes behind the
    // last. With m_head 510 and 3 free, the place is 513 % 512 = 1.
    m_ring[(m_head + m_free) % kLights] = index;
    ++m_free;
}

std::uint32_t CPointLightPool::Add(const Vector4& position, const Vector4& colour, const Vector4& third, float range,
                                   float ratio, float exponent, std::int32_t preset, std::uint32_t shadowFlag) {
    if (m_live >= kLights || m_free == 0) return kLights;
    const std::uint32_t index = m_ring[m_head];
    m_head = (m_head + 1) % kLights;
    --m_free;
    SPointLight& light = m_records[index];
    std::memset(&light, 0, sizeof(light));
    light.position = light.basePosition = light.anchor = position;
    light.colour = light.baseColour = colour;
    light.third = light.baseThird = third;
    const float reach = range * ratio;
    light.attenuation = Vector4{reach * reach, exponent + 1.0f, 1.0f, range * range};
    light.range = range;
    light.shadowFlag = shadowFlag;
    light.intensityPreset = preset;
    light.visibleIndex = -1;
    light.alive = true;
    ++m_live;
    return index;
}

std::uint32_t CPointLightPool::AddFromDescription(const SPointLightDescription& description, std::int32_t preset,
                                                  std::uint32_t shadowFlag, std::uint8_t flagByte, bool fadeIn) {
    const Vector4& a = description.attenuation;
    // A negative squared range (damaged data) has no root: the light reaches nowhere.
    const float range = a.w > 0.0f ? std::sqrt(a.w) : 0.0f;
    const std::uint32_t index = Add(description.position, description.colour, description.third, range, 1.0f,
                                    0.0f, preset, shadowFlag);
    if (index >= kLights) return index;
    SPointLight& light = m_records[index];
    light.attenuation = a;
    light.flagByte = flagByte;
    light.fadeIn = fadeIn ? 180.0f : 0.0f;
    return index;
}

void CPointLightPool::Release(std::uint32_t index, bool fade) {
    if (index >= kLights) return;
    SPointLight& light = m_records[index];
    if (fade) {
        // The light stays alive and keeps its slot: Animate must still be called for it to dim and
        // be marked, and a later build then frees it.
        light.clock = 0.0f;
        light.fadeOut = true;
        return;
    }
    // A light given back twice is not counted twice nor put twice into the ring.
    if (m_live == 0 || !light.alive) return;
    --m_live;
    std::memset(&light, 0, sizeof(light));
    light.intensityPreset = -1;
    light.visibleIndex = -1;
    PushFree(index);
}

void CPointLightPool::SetPosition(std::uint32_t index, const Vector4& position) {
    if (index < kLights) m_records[index].position = position;
}

void CPointLightPool::Animate(std::uint32_t index, float rise, float fall, float phaseStep, float minimumScale,
                              float jitter, std::uint32_t period) {
    if (index >= kLights) return;
    SPointLight& light = m_records[index];
    const float dt = m_timeStep;
    // The fade needs no cycle: a light without one still goes once released.
    if (light.fadeOut) {
        if (light.clock < kFadeOut) {
            // Scales the base colour, not the current one, so steps do not compound: at clock 15
            // half the base colour is left.
            light.colour = Scaled(light.baseColour, 1.0f - light.clock / kFadeOut);
            light.clock += dt;
        } else {
            light.remove = true;
        }
        return;
    }
    // Neither clock advances on this path, so a light without a cycle has no drift and no fade-in
    // progress either.
    if (std::fabs(rise + fall) <= kTiny) return;
    // The clocks are small positive counts of sixtieths; the cycle is a whole number.
    const std::uint32_t cycle = WholeCount(rise + fall);
    const std::uint32_t at = WholeCount(light.clock + phaseStep);
    const float k = cycle != 0 ? static_cast<float>(at % cycle) : 0.0f;
    // With rise 10 and fall 20 the cycle is 30: count 5 gives 5 / 10 = 0.5, and count 55 gives k
    // 25 and 1 - 15 / 20 = 0.25. The tests keep a zero rise or fall from being divided by.
    float s = rise >= k && rise > 0.0f ? k / rise : fall != 0.0f ? 1.0f - (k - rise) / fall : 1.0f;
    if (std::max(minimumScale, s) > 1.0f) {
        s = 1.0f;
    } else if (minimumScale > s) {
        s = minimumScale;
    }
    if (light.fadeIn > 0.0f) {
        // Applied after the minimum, so a light fading in can be dimmer than minimumScale. At
        // clock2 90 of 180 the scale is halved.
        s = s * light.clock2 / light.fadeIn;
        // Zero ends the fade-in for good; clock2 can go back to 0 further down and would otherwise
        // dim the light again.
        if (light.clock2 >= light.fadeIn) light.fadeIn = 0.0f;
    }
    light.colour = Scaled(light.baseColour, s);
    if (light.oneShot && light.clock >= rise + fall) light.remove = true;
    if (jitter > 0.0f && period != 0) {
        const std::uint32_t j = WholeCount(light.clock2) % period;
        // The share of the way from the anchor to the base position plus drift: with period 60, j
        // 15 gives a quarter. j 0 counts as 1, the end of the leg, and the position reached there
        // becomes the next anchor.
        const float f = j != 0 ? static_cast<float>(j) / static_cast<float>(period) : 1.0f;
        const Vector4 a = light.anchor;
        light.position = Vector4{a.x + (light.drift.x * jitter + light.basePosition.x - a.x) * f,
                                 a.y + (light.drift.y * jitter + light.basePosition.y - a.y) * f,
                                 a.z + (light.drift.z * jitter + light.basePosition.z - a.z) * f, a.w};
        if (j == 0) {
            light.drift = Vector4{static_cast<float>(RandomInt(3)) - 1.0f, static_cast<float>(RandomInt(3)) - 1.0f,
                                  static_cast<float>(RandomInt(3)) - 1.0f, 0.0f};
            light.anchor = light.position;
            // Reset only at j 0, so the place within the period is kept while clock2 stops
            // growing.
            if (light.clock2 >= static_cast<float>(period) * 100.0f) light.clock2 = 0.0f;
        }
    }
    light.clock2 += dt;
    // phaseStep moves clock but not clock2, so it changes the pace of the brightness cycle and not
    // of the drift or fade-in.
    light.clock += phaseStep + dt;
}

std::uint32_t CPointLightPool::BuildVisibleList(std::uint32_t view, const Vector4& eye, const ILightViewTests* tests) {
    if (view >= kViews) return 0;
    m_visibleCount[view] = 0;
    std::uint32_t casters = 0, plain = 0;
    for (std::uint32_t i = 0; i < kLights && casters + plain < kLights; ++i) {
        SPointLight& light = m_records[i];
        if (!light.alive) continue;
        light.visible = false;
        // Reset for every live light on each build, so visible and visibleIndex tell of the view
        // built last.
        light.visibleIndex = -1;
        // A finished light goes whatever its colour: a one-shot light that ends black
        // would otherwise hold its slot for ever.
        if (light.remove) {
            Release(i, false);
            continue;
        }
        if (IsBlackLightColour(light.colour)) continue;
        const float dx = light.position.x - eye.x, dy = light.position.y - eye.y, dz = light.position.z - eye.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (tests != nullptr) {
            if (d >= kFarDistance && (tests->IsOutsideStageBounds(view, light.position, light.range) ||
                                      tests->IsAreaHidden(view, light.position)))
                continue;
            if (tests->IsOutsideFrustum(view, light.position, light.range)) continue;
        }
        if (light.shadowFlag != 0) {
            // Stable insertion by distance: an equal distance goes after those listed.
            std::uint32_t at = casters;
            while (at > 0 && m_casterDistance[at - 1] > d) {
                m_casterOrder[at] = m_casterOrder[at - 1];
                m_casterDistance[at] = m_casterDistance[at - 1];
                --at;
            }
            m_casterOrder[at] = static_cast<std::uint16_t>(i);
            m_casterDistance[at] = d;
            ++casters;
        } else {
            m_plainOrder[plain++] = static_cast<std::uint16_t>(i);
        }
    }
    const std::uint32_t count = casters + plain;
    for (std::uint32_t p = 0; p < count; ++p) {
        SPointLight& light = m_records[p < casters ? m_casterOrder[p] : m_plainOrder[p - casters]];
        m_visible[view][p] = SPointLightDescription{light.position, light.colour, light.third, light.attenuation};
        for (std::uint32_t w = 0; w < 4; ++w) m_visibleParameters[view][p][w] = light.parameters[w];
        m_visibleFlagBytes[view][p] = light.flagByte;
        // Asked for near lights too, which skipped this test above: one outside the bounds is
        // still listed, in its place among the casters, but with shadow flag 0.
        const bool outside = tests != nullptr && tests->IsOutsideStageBounds(view, light.position, light.range);
        m_visibleShadowFlags[view][p] = outside ? 0u : light.shadowFlag;
        light.visibleIndex = static_cast<std::int32_t>(p);
        light.visible = true;
    }
    // Every entry below the count was written above; the rest of the table is cleared.
    if (m_visibleWritten[view] < count) m_visibleWritten[view] = count;
    ClearVisibleTail(view, count);
    m_visibleCount[view] = count;
    return count;
}
