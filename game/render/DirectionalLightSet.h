#pragma once
// A scene's directional lights: per view up to five records (the sun and fill lights)
// handed out from a first-in first-out ring of free indices, and once a frame the compact
// list of those switched on that lighting and the shadow system read.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct SDirectionalLight {
    Vector4 direction = {};
    Vector4 colour = {};
    // What the light was added with.
    Vector4 baseDirection = {};
    Vector4 baseColour = {};
    std::uint32_t parameters[3] = {};
    std::uint8_t parametersSet = 0;
    std::uint32_t wordB = 0;
    std::uint32_t wordC = 0;
    float intensity = 0.0f;
    std::uint8_t flagA = 0;
    std::uint8_t inUse = 0;
    std::uint8_t published = 0;
};

// One entry of a view's published list.
struct SPublishedDirectionalLight {
    Vector4 direction = {};
    Vector4 colour = {};
    // The record's three parameter words, then its set flag (0 or 1).
    std::uint32_t parameters[4] = {};
    std::uint32_t wordB = 0;
    std::uint32_t wordC = 0;
    std::uint8_t flagA = 0;
};

class CDirectionalLightSet {
public:
    static constexpr std::uint32_t kViews = 2;
    static constexpr std::uint32_t kLights = 5;
    // The answer of an add that found no free record.
    static constexpr std::uint32_t kNone = kLights;
    static constexpr std::uint32_t kDefaultLights = 4;

    // Empty rings, cleared records and lists.
    CDirectionalLightSet();
    // Per view: the default published pair, the ring refilled 0..4 and the four default
    // lights added (index 0 the view's main light).
    void Init();
    // Records and lists cleared; the rings keep what they hold.
    void Reset();
    std::uint32_t Add(std::uint32_t view, const Vector4& direction, const Vector4& colour, std::uint8_t flagA,
                      std::uint32_t wordB, std::uint32_t wordC, float intensity);
    // Null past the views or records.
    SDirectionalLight* GetRecord(std::uint32_t view, std::uint32_t index);
    const SDirectionalLight* GetRecord(std::uint32_t view, std::uint32_t index) const;
    float GetIntensity(std::uint32_t view, std::uint32_t index) const;
    void SetIntensity(std::uint32_t view, std::uint32_t index, float value);
    // The records in use, in order, into the view's list: records 2-4 only when not
    // black. Answers the count.
    std::uint32_t Publish(std::uint32_t view);

    std::uint32_t GetPublishedCount(std::uint32_t view) const { return view < kViews ? m_publishedCount[view] : 0; }
    const SPublishedDirectionalLight& GetPublished(std::uint32_t view, std::uint32_t i) const {
        return m_published[view % kViews][i % kLights];
    }
    std::uint32_t GetRecordsInUse(std::uint32_t view) const { return view < kViews ? m_inUse[view] : 0; }
    std::uint32_t GetFreeCount(std::uint32_t view) const { return view < kViews ? m_ring[view].free : 0; }
    std::uint32_t GetDefaultLightIndex(std::uint32_t view, std::uint32_t i) const {
        return view < kViews && i < kDefaultLights ? m_defaults[view][i] : kNone;
    }
    // The shadow system's value for the view, stored every frame.
    std::uint64_t GetShadowValue(std::uint32_t view) const { return view < kViews ? m_shadowValue[view] : 0; }
    void SetShadowValue(std::uint32_t view, std::uint64_t value) {
        if (view < kViews) m_shadowValue[view] = value;
    }

private:
    struct SRing {
        std::uint32_t slots[kLights] = {};
        std::uint32_t free = 0;
        std::uint32_t head = 0;
    };
    void ClearPublished(std::uint32_t view);

    SPublishedDirectionalLight m_published[kViews][kLights];
    std::uint32_t m_publishedCount[kViews] = {};
    std::uint32_t m_inUse[kViews] = {};
    std::uint64_t m_shadowValue[kViews] = {};
    std::uint32_t m_defaults[kViews][kDefaultLights] = {};
    SRing m_ring[kViews];
    SDirectionalLight m_records[kViews][kLights];
};

// The (yaw, pitch) in radians of a light direction, as the stage environment turns its
// lights: yaw 0 for a direction straight up or down.
void LightDirectionToAngles(const Vector4& direction, float* yaw, float* pitch);
