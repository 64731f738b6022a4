#pragma once
// Fur as stacked shells: the mesh once as it is, then once per layer pushed out along the
// normal ("vFur".x) and tinted from the root colour to the tip colour through the state
// manager's material colours, which the shader borrows for the shells and gives back.
// The layer count is a constant, so the pass count is open-ended and BeginPass ends the
// loop. An optional pore pattern is placed by a 2 x 3 texture transform.
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;
class CDX11VertexStream;

class CWiiFurShader : public CShader {
public:
    enum : std::uint32_t {
        kFurEm, kFurRt, kFurEnd, kPoreSc, kPoreIndSR, kPoreIndT, kIndPore, kLLen, kNLayer, kBEqInt, kRoC, kVFur,
        kShellFurConstantCount
    };
    static const CShaderConstantTable& ConstantTable();

    CWiiFurShader();
    std::uint32_t GetPassCount() override;
    bool BeginPass(std::uint32_t pass) override;
    void ResetPass() override;
    void EndPass() override;
    void Apply() override;
    bool Setup() override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    // Parameter word 0: pores on.
    void SetPores(bool on);
    bool ArePoresOn() const;
    float GetAlphaCurve() const;
    float GetSpecularCurve() const;
    std::int32_t GetLayerCount() const;
    bool IsEvenlySpaced() const;

    // t bent by r: t ^ exp(5.5 r |r|) (r = 0 gives t).
    static float Curve(float t, float r);
    static void IdentityPoreTransform(float out[6]);
    static void BuildPoreTransform(float out[6], float sx, float sy, float radians, float tx, float ty);

    // Row 0 then row 1, packed; the constant's memory is 32 bytes.
    float m_poreTransform[8] = {1, 0, 0, 0, 1, 0, 0, 0};
    // "cDiff", "cAmb", "cSpec" as pass 0 found them.
    float m_savedColours[3][4] = {};

private:
    void RestoreColours();
    // Set by pass 0's Apply; a draw whose pass 0 never ran has nothing to give back.
    bool m_coloursSaved = false;
};

// One layer record of the fur family: root and tip colours, the offset vector, the layer
// count, the length and the two curve factors.
struct S_FUR_LAYER_RECORD {
    float rootDiffuse[4], rootAmbient[4], tipDiffuse[4], tipAmbient[4], offset[4];
    std::uint32_t layers;
    float length;
    float curve[2];
};
// A static stream of the record's layers, three float4 each (diffuse, ambient with the
// specular fade, offset and depth), with one reference; null when it cannot be made.
CDX11VertexStream* BuildFurLayerStream(CDX11GraphicsDevice* device, const S_FUR_LAYER_RECORD& record);

} // namespace fzgl
