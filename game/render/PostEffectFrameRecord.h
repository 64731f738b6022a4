#pragma once
// What the stepping thread asks of one view's post effects in one frame: the values its
// setters and the scene director wrote, carried in the render manager's frame buffer so
// that the drawing thread binds the values of the frame it draws, never ones being
// written meanwhile.
#include <cstdint>

struct SPostEffectSlotValues {
    enum : std::uint32_t {
        kGamma = 1u << 0,
        kColorScale = 1u << 1,
        kSaturationScale = 1u << 2,
        kBloomThreshold = 1u << 3,
        kBloomWeight = 1u << 4,
        kMiddleGray = 1u << 5,
        kExposureRange = 1u << 6,
        kBlurWeight = 1u << 7,
        kBlurSpot = 1u << 8,
        kVelocityScale = 1u << 9,
    };
    // The values ever written: once set a value is carried in every later frame, so a
    // frame the draw skips loses nothing.
    std::uint32_t set = 0;
    float gamma = 1.0f;
    float colorScale[3] = {1.0f, 1.0f, 1.0f};
    float saturationScale[3] = {1.0f, 1.0f, 1.0f};
    float bloomThreshold = 0.85f;
    float bloomWeight = 1.0f;
    float middleGray = 0.18f;
    float exposureRange[2] = {0.1f, 4.0f};
    float blurWeight = 0.0f;
    float blurSpotPos[2] = {};
    float blurSpotUV[2] = {0.5f, 0.5f};
    float velocityScale[2] = {};
};

struct SPostEffectViewRecord {
    static constexpr std::uint32_t kSlots = 2;
    SPostEffectSlotValues slots[kSlots];
    // Technique of each slot's package (1 for the final package's radial blur).
    std::int32_t technique[kSlots] = {};
    std::int32_t blurWeightTexture = 0;
    // The exposure range the tone-map parameter takes as the view is drawn.
    std::uint8_t exposureRangeSet = 0;
    float exposureMin = 0.1f;
    float exposureMax = 4.0f;
};
