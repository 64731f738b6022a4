#pragma once
// The scene's dynamic point lights: 512 records handed out first-in first-out from a
// ring of free indices, each animated from its intensity preset (a rise and fall cycle,
// a drift around its anchor) or faded out over half a second before it is removed, and
// per view the table of those the view can see that the lighting reads: shadow casters
// first, nearest first, then the others in index order.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct SPointLight {
    Vector4 position;
    Vector4 colour;
    Vector4 third;
    // ((range x ratio)^2, exponent + 1, 1, range^2).
    Vector4 attenuation;
    Vector4 basePosition;
    Vector4 baseColour;
    Vector4 baseThird;
    Vector4 drift;
    Vector4 anchor;
    std::uint32_t parameters[4];
    float range;
    std::uint32_t shadowFlag;
    // Sixtieths of a second.
    float clock2;
    float clock;
    float fadeIn;
    std::int32_t intensityPreset;
    std::int32_t visibleIndex;
    bool oneShot;
    bool remove;
    bool alive;
    bool visible;
    std::uint8_t flagByte;
    bool fadeOut;
};

// What a light is added with, as its record's first four vectors hold it.
struct SPointLightDescription {
    Vector4 position = {0, 0, 0, 1};
    Vector4 colour = {};
    Vector4 third = {};
    Vector4 attenuation = {};
};

// ((range x ratio)^2, exponent + 1, 1, range^2).
void SetPointLightAttenuation(SPointLightDescription* description, float range, float ratio, float exponent);

// The stage's per-view questions the visible lists ask; they belong to the stage world.
class ILightViewTests {
public:
    virtual bool IsOutsideStageBounds(std::uint32_t view, const Vector4& position, float radius) const = 0;
    // A box of +-500 in x and z around the position.
    virtual bool IsAreaHidden(std::uint32_t view, const Vector4& position) const = 0;
    virtual bool IsOutsideFrustum(std::uint32_t view, const Vector4& position, float radius) const = 0;

protected:
    ~ILightViewTests() = default;
};

class CPointLightPool {
public:
    static constexpr std::uint32_t kLights = 512;
    static constexpr std::uint32_t kViews = 2;
    // Beyond this distance from the eye a light must also lie inside the stage's bounds
    // and an area that is not hidden.
    static constexpr float kFarDistance = 5000.0f;

    CPointLightPool();
    void Init();
    // kLights when every light is alive.
    std::uint32_t Add(const Vector4& position, const Vector4& colour, const Vector4& third, float range, float ratio,
                      float exponent, std::int32_t preset, std::uint32_t shadowFlag);
    // With fade the light dims over 30 sixtieths and is removed then; without, at once.
    void Release(std::uint32_t index, bool fade);
    void SetPosition(std::uint32_t index, const Vector4& position);
    void Animate(std::uint32_t index, float rise, float fall, float phaseStep, float minimumScale, float jitter,
                 std::uint32_t period);
    // kLights when every light is alive; the description is copied unchanged, a fade-in
    // lasts 180 sixtieths.
    std::uint32_t AddFromDescription(const SPointLightDescription& description, std::int32_t preset,
                                     std::uint32_t shadowFlag, std::uint8_t flagByte, bool fadeIn);
    // Lights whose animation ended (one-shot or faded) go back to the ring here. Without
    // tests (no stage world) every lit light is visible. Answers the count.
    std::uint32_t BuildVisibleList(std::uint32_t view, const Vector4& eye, const ILightViewTests* tests);

    void SetTimeStep(float step) { m_timeStep = step; }
    std::uint32_t GetLiveCount() const { return m_live; }
    std::uint32_t GetFreeCount() const { return m_free; }
    std::uint32_t GetVisibleCount(std::uint32_t view) const { return view < kViews ? m_visibleCount[view] : 0; }
    const SPointLightDescription& GetVisible(std::uint32_t view, std::uint32_t i) const {
        return m_visible[view % kViews][i % kLights];
    }
    const std::uint32_t* GetVisibleParameters(std::uint32_t view, std::uint32_t i) const {
        return m_visibleParameters[view % kViews][i % kLights];
    }
    std::uint32_t GetVisibleShadowFlag(std::uint32_t view, std::uint32_t i) const {
        return m_visibleShadowFlags[view % kViews][i % kLights];
    }
    std::uint8_t GetVisibleFlagByte(std::uint32_t view, std::uint32_t i) const {
        return m_visibleFlagBytes[view % kViews][i % kLights];
    }
    const SPointLight& GetRecord(std::uint32_t index) const { return m_records[index]; }
    SPointLight& GetRecord(std::uint32_t index) { return m_records[index]; }

private:
    void PushFree(std::uint32_t index);
    void ClearVisible(std::uint32_t view, bool placeholder);
    void ClearVisibleTail(std::uint32_t view, std::uint32_t from);
    SPointLightDescription m_visible[kViews][kLights];
    std::uint32_t m_visibleParameters[kViews][kLights][4] = {};
    std::uint32_t m_visibleShadowFlags[kViews][kLights] = {};
    std::uint8_t m_visibleFlagBytes[kViews][kLights] = {};
    std::uint32_t m_visibleCount[kViews] = {};
    // Entries below it may hold a light; the rest are clear.
    std::uint32_t m_visibleWritten[kViews] = {};
    // The build's two orders: shadow casters with their distance, then the others.
    std::uint16_t m_casterOrder[kLights] = {};
    float m_casterDistance[kLights] = {};
    std::uint16_t m_plainOrder[kLights] = {};
    std::uint32_t m_ring[kLights];
    std::uint32_t m_free = 0;
    std::uint32_t m_head = 0;
    SPointLight m_records[kLights];
    std::uint32_t m_live = 0;
    float m_timeStep = 1.0f;
};
