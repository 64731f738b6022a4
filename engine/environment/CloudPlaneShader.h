#pragma once
// Draws a cloud plane over the sky: the grid's vertices curve down with distance and
// read the density texture through the two layers' tilings and scrolling offsets; the
// fade values soften the far edge. Drawn after the stars, once per view.
//
// What the program makes of the plane's open values: the first scalar scales the
// density, the second lifts it; fade values 0 and 1 are the distance and rate of the
// far fade, 1 / fade value 2 the distance over which coverage thins, fade value 3 the
// alpha at the edge. A layer's stream codes A and B are its texture-coordinate input
// and the sampler code its density texture is bound at.
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

class CCloudPlane;

class CCloudPlaneShader : public CShader {
public:
    enum : std::uint32_t { kExtent, kLayers, kCurve, kColour, kScalar0, kScalar1, kFade, kLayerScale };

    // "vCloudExtent", "vCloudLayers" (tilings, then offsets), "vCloudCurve", "vCloudColour",
    // "fCloudScalar0", "fCloudScalar1", "vCloudFade", "vCloudLayerScale".
    static const CShaderConstantTable& ConstantTable();

    bool Setup() override;
    // Four words, compared as the pairs (0, 1) and (2, 3).
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;
    void SetCloudWord(std::uint32_t word, std::uint32_t value);
    std::uint32_t GetCloudWord(std::uint32_t word) const;

    bool BeginClouds();
    // Nothing at coverage 0 or without a density texture.
    void Draw(const CCloudPlane& plane);
    void EndClouds();
    virtual void Prepare(const CCloudPlane& plane);

    // Tilings (x, z of layers 0 and 1), then offsets (u, v of layers 0 and 1).
    float m_layerBlock[8] = {1, 1, 1, 1, 0, 0, 0, 0};
};

} // namespace fzgl
