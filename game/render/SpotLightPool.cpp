/*
 * Hands out spot light records by index and builds, for each view, a packed table of the lights
 * that pass its tests. Add takes an index from the head of a ring of free ones and Release puts it
 * back at the tail, so a freed index waits behind those already free. BuildVisibleList copies
 * passing records into the view's table, where a written mark limits how much has to be cleared.
 * Init must run before the first Add, since it fills the ring.
 */
#include "game/render/SpotLightPool.h"

#include "game/render/LightColour.h"
#include "game/render/PointLightPool.h"

#include <cmath>

CSpotLightPool::CSpotLightPool() {
    // The ring stays empty here (m_free is 0), so Add returns kLights until Init runs.
    for (std::uint32_t v = 0; v < kViews; ++v) ClearVisible(v, false);
}

void CSpotLightPool::ClearVisible(std::uint32_t view, bool placeholder) {
    SSpotLightDescription shown;
    if (placeholder) {
        shown.position = {0, 0, 0, 1};
        shown.direction = {0, 0, 0, 1};
        shown.colour = {1, 1, 1, 1};
        shown.fourth = {0.2f, 0.2f, 0.2f, 1.0f};
        // The last component is the squared range: 2500 means a range of 50.
        shown.attenuation = {1.0f, 0.1f, 0.01f, 2500.0f};
        shown.cone = {0.1f, 0.1f, 0.1f, 0.1f};
    } else {
        shown.position = shown.direction = Vector4{};
    }
    if (placeholder) {
        for (std::uint32_t i = 0; i < kLights; ++i) {
            m_visible[view][i] = shown;
            for (std::uint32_t& word : m_visibleParameters[view][i]) word = 0;
            m_visibleKinds[view][i] = 0;
        }
        // The whole table now holds placeholders, so the mark goes to the end and the next build
        // clears those past its count.
        m_visibleWritten[view] = kLights;
    } else {
        ClearVisibleTail(view, 0);
    }
    m_visibleCount[view] = 0;
}

void CSpotLightPool::ClearVisibleTail(std::uint32_t view, std::uint32_t from) {
    // Past the written mark the table is clear already.
    for (std::uint32_t i = from; i < m_visibleWritten[view]; ++i) {
        m_visible[view][i] = SSpotLightDescription{};
        // The description's defaults give both vectors a w of 1; a cleared entry takes Vector4{}
        // instead.
        m_visible[view][i].position = m_visible[view][i].direction = Vector4{};
        for (std::uint32_t& word : m_visibleParameters[view][i]) word = 0;
        m_visibleKinds[view][i] = 0;
    }
    if (m_visibleWritten[view] > from) m_visibleWritten[view] = from;
}

void CSpotLightPool::Init() {
    for (std::uint32_t v = 0; v < kViews; ++v) ClearVisible(v, true);
    for (std::uint32_t i = 0; i < kLights; ++i) {
        m_ring[i] = i;
        m_records[i] = SSpotLight{};
    }
    m_free = kLights;
    m_head = 0;
    m_live = 0;
}

// The ring, m_head and m_free stay as they are, so indices handed out before a Reset return to the
// ring only with Init.
void CSpotLightPool::Reset() {
    for (std::uint32_t v = 0; v < kViews; ++v) ClearVisible(v, false);
    for (SSpotLight& record : m_records) record = SSpotLight{};
    m_live = 0;
}

std::uint32_t CSpotLightPool::Add(const SSpotLightDescription& description, std::int32_t kind) {
    if (m_live >= kLights || m_free == 0) return kLights;
    const std::uint32_t index = m_ring[m_head];
    m_head = (m_head + 1) % kLights;
    --m_free;
    if (index >= kLights) return kLights;
    SSpotLight& record = m_records[index];
    record = SSpotLight{};
    record.light = description;
    record.basePosition = description.position;
    record.baseDirection = description.direction;
    record.baseColour = description.colour;
    record.baseFourth = description.fourth;
    // A negative squared range (damaged data) has no root: the light reaches nowhere.
    record.range = description.attenuation.w > 0.0f ? std::sqrt(description.attenuation.w) : 0.0f;
    record.coneWords[0] = description.cone.y;
    record.coneWords[1] = description.cone.z;
    record.kind = kind;
    record.visibleIndex = -1;
    record.alive = 1;
    ++m_live;
    return index;
}

void CSpotLightPool::Release(std::uint32_t index) {
    // A second Release of the same index stops here, which keeps duplicates out of the ring.
    if (index >= kLights || m_live == 0 || m_records[index].alive == 0) return;
    --m_live;
    m_records[index] = SSpotLight{};
    if (m_free < kLights) {
        // The tail lies m_free slots past the head. After Init and two Adds, head is 2 and free is
        // 126, so releasing 0 writes slot 0, and the next Add still gives 2.
        m_ring[(m_head + m_free) % kLights] = index;
        ++m_free;
    }
}

void CSpotLightPool::SetParameters(std::uint32_t index, std::uint32_t p, std::uint32_t q, std::uint32_t r) {
    SSpotLight* record = GetRecord(index);
    if (record == nullptr) return;
    // Add resets the whole record, so parameters have to be set after it.
    record->parameters[0] = p;
    record->parameters[1] = r;
    record->parameters[2] = q;
    record->parametersSet = 1;
}

std::uint32_t CSpotLightPool::BuildVisibleList(std::uint32_t view, const Vector4& eye, const ILightViewTests* tests) {
    if (view >= kViews) return 0;
    m_visibleCount[view] = 0;
    std::uint32_t& count = m_visibleCount[view];
    for (std::uint32_t i = 0; i < kLights && count < kLights; ++i) {
        SSpotLight& record = m_records[i];
        if (record.alive == 0) continue;
        // Cleared before the tests so a rejected light keeps no old index. Both views share these
        // fields, which tell of the last build that reached the record.
        record.visible = 0;
        record.visibleIndex = -1;
        if (IsBlackLightColour(record.light.colour)) continue;
        if (tests != nullptr) {
            const Vector4& at = record.light.position;
            const float dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (d >= CPointLightPool::kFarDistance &&
                (tests->IsOutsideStageBounds(view, at, record.range) || tests->IsAreaHidden(view, at)))
                continue;
            if (tests->IsOutsideFrustum(view, at, record.range)) continue;
        }
        m_visible[view][count] = record.light;
        for (std::uint32_t w = 0; w < 3; ++w) m_visibleParameters[view][count][w] = record.parameters[w];
        m_visibleParameters[view][count][3] = record.parametersSet != 0 ? 1u : 0u;
        m_visibleKinds[view][count] = record.kind;
        record.visibleIndex = static_cast<std::int32_t>(count);
        record.visible = 1;
        ++count;
    }
    // Every entry below the count was written above; the rest of the table is cleared.
    if (m_visibleWritten[view] < count) m_visibleWritten[view] = count;
    ClearVisibleTail(view, count);
    return count;
}
