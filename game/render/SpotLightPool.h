#pragma once
// The scene's spot lights: 128 records handed out first-in first-out from a ring of free
// indices, and per view the table of those switched on that the lighting reads.
#include "engine/math/MathTypes.h"

#include <cstdint>

class ILightViewTests;

// What a spot light is added with, as its record's first six vectors hold it.
struct SSpotLightDescription {
    Vector4 position = {0, 0, 0, 1};
    Vector4 direction = {0, 0, 0, 1};
    Vector4 colour = {};
    Vector4 fourth = {};
    // (1 / (range x ratio)^2, exponent + 1, 0, range^2).
    Vector4 attenuation = {};
    // The engine's spot-cone form.
    Vector4 cone = {};
};

struct SSpotLight {
    SSpotLightDescription light;
    Vector4 basePosition = {};
    Vector4 baseDirection = {};
    Vector4 baseColour = {};
    Vector4 baseFourth = {};
    std::uint32_t parameters[3] = {};
    std::uint8_t parametersSet = 0;
    float range = 0.0f;
    float coneWords[2] = {};
    std::int32_t kind = 0;
    std::int32_t visibleIndex = -1;
    std::uint8_t alive = 0;
    std::uint8_t visible = 0;
};

class CSpotLightPool {
public:
    static constexpr std::uint32_t kViews = 2;
    static constexpr std::uint32_t kLights = 128;

    CSpotLightPool();
    // Every visible entry the placeholder, no light alive, the ring 0..127.
    void Init();
    // Records, visible tables and the live count cleared; the ring is the next Init's.
    void Reset();
    // kLights when every light is alive.
    std::uint32_t Add(const SSpotLightDescription& description, std::int32_t kind);
    void Release(std::uint32_t index);
    // Null past the records.
    SSpotLight* GetRecord(std::uint32_t index) { return index < kLights ? &m_records[index] : nullptr; }
    const SSpotLight* GetRecord(std::uint32_t index) const { return index < kLights ? &m_records[index] : nullptr; }
    // Parameter words (p, r, q) in field order, marked set.
    void SetParameters(std::uint32_t index, std::uint32_t p, std::uint32_t q, std::uint32_t r);
    // The alive lights that are not black, in index order. With the stage world's tests
    // (null while no stage world is active) a light outside the view's frustum goes, and
    // one 5000 units or more from `eye` also goes when outside the stage bounds or in a
    // hidden area. Answers the count.
    std::uint32_t BuildVisibleList(std::uint32_t view, const Vector4& eye = {0, 0, 0, 1},
                                   const ILightViewTests* tests = nullptr);

    std::uint32_t GetLiveCount() const { return m_live; }
    std::uint32_t GetFreeCount() const { return m_free; }
    std::uint32_t GetVisibleCount(std::uint32_t view) const { return view < kViews ? m_visibleCount[view] : 0; }
    const SSpotLightDescription& GetVisible(std::uint32_t view, std::uint32_t i) const {
        return m_visible[view % kViews][i % kLights];
    }
    // The visible light's parameter words, then their set flag.
    const std::uint32_t* GetVisibleParameters(std::uint32_t view, std::uint32_t i) const {
        return m_visibleParameters[view % kViews][i % kLights];
    }
    std::int32_t GetVisibleKind(std::uint32_t view, std::uint32_t i) const { return m_visibleKinds[view % kViews][i % kLights]; }

private:
    void ClearVisible(std::uint32_t view, bool placeholder);
    void ClearVisibleTail(std::uint32_t view, std::uint32_t from);
    SSpotLightDescription m_visible[kViews][kLights];
    std::uint32_t m_visibleParameters[kViews][kLights][4] = {};
    std::int32_t m_visibleKinds[kViews][kLights] = {};
    std::uint32_t m_visibleCount[kViews] = {};
    // Entries below it may hold a light; the rest are clear.
    std::uint32_t m_visibleWritten[kViews] = {};
    std::uint32_t m_ring[kLights] = {};
    std::uint32_t m_free = 0;
    std::uint32_t m_head = 0;
    SSpotLight m_records[kLights];
    std::uint32_t m_live = 0;
};
