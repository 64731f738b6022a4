#pragma once
// Hair strands drawn by tessellation. The adapter turns a shader class into one whose
// tessellation operations expand a hair's guide strands on the GPU: the hull stage reads
// two of the hair's views, the domain stage six, and the strands are drawn in groups of
// 64 segments by 64 strands. The colour form is the anisotropic physically based shader
// with a per-hair random value from a 128 x 128 noise texture it makes on first use; the
// shadow form is the shadow-map shader drawing fewer, wider strands.
#include "engine/math/MathTypes.h"
#include "engine/shader/PhysicallyBasedShader.h"
#include "engine/shader/ShadowMapShader.h"

#include <cstdint>
#include <type_traits>

namespace fzgl {
class CDX11Buffer;
class CDX11GraphicsDevice;
class CDX11Texture;
class CHairObject;
class CShadowMapper;
struct S_CAMERA;
} // namespace fzgl

// What the adapter reads of the hair being drawn, filled from a hair object by
// MakeHairTessellation.
struct S_HAIR_TESSELLATION {
    static constexpr std::uint32_t kHullViews = 2;
    static constexpr std::uint32_t kDomainViews = 6;
    float densityLod = 1.0f;      // "fHairNumLOD"
    float widthLod = 1.0f;        // "fHairWidthLOD"
    float maxHairLength = 0.0f;   // "fMaxHairLength"
    Vector4 centre{0, 0, 0, 1};   // "vWCenter"
    std::uint32_t segmentCount = 0; // tessellated vertices of the longest strand
    std::uint32_t guideCount = 0;   // strands of the record
    float density = 80.0f;          // the parameter set's "fDensity"
    fzgl::CDX11Buffer* views[kHullViews + kDomainViews] = {};
    std::uint8_t precomputed = 0;
    fzgl::CDX11Buffer* vertexView = nullptr;
    fzgl::CDX11Buffer* arguments = nullptr;
};

// The record of a hair object's current state: its level of detail, world centre, the
// longest strand's tessellated vertex count and its views (hull: tessellated positions and
// tangents; domain: those, the frames, lengths to the root, deviations and jitters).
void MakeHairTessellation(const fzgl::CHairObject& hair, S_HAIR_TESSELLATION* out);

// The group counts of a draw: 64 segments and 64 strands a group.
constexpr std::uint32_t HairSegmentGroups(std::uint32_t segments) { return (segments + 62) >> 6; }
std::uint32_t HairStrandGroups(float density, std::uint32_t guides);

// The hair constants after the anisotropic shader's seven: the parameter description the
// hair's shader is made with.
enum E_HAIR_CONSTANT : std::uint32_t {
    kHairDensity = 7, kHairWidth, kHairRootRadius, kHairTipRadius, kHairDeviationScale, kHairNumLod,
    kHairFirstPatchHair, kHairSubHairFirstVert, kHairMaxHairVerts, kHairWidthLod, kHairRootColor, kHairTipColor,
    kHairSpecColor, kHairMaxHairLength, kHairGloss, kHairWCenter, kHairConstantEnd
};
const fzgl::CShaderConstantTable* TessellatedHairConstantTable();
// The shadow form's own: the same sixteen names from index 0.
const fzgl::CShaderConstantTable* TessellatedHairShadowConstantTable();

// The draw-record operations of the engine's tessellated mesh draw, for the hair.
template <class T, int kConstantsFirst>
class CTessellatedHairShaderAdapter : public T {
public:
    std::uint32_t TessellationQuery(const void* draw, std::uint32_t* groups, std::uint32_t* strandGroups) override;
    bool BeginTessellation() override { return true; }
    void EndTessellation() override;
    bool BeginTessellationPass(std::uint32_t index) override;
    void EndTessellationPass() override {}
    bool BeginTessellationSubPass(std::uint32_t index) override;
    void EndTessellationSubPass() override {}
    void DrawTessellationPatch(const void* draw) override;

    const S_HAIR_TESSELLATION* m_currentHair = nullptr;

protected:
    // The shadow form divides and multiplies the shape values and never takes the
    // precomputed path.
    static constexpr bool kShadow = std::is_base_of_v<fzgl::CShadowMapShader, T>;
    void SetHairInt(std::uint32_t constant, std::int32_t value);
    void SetHairFloat(std::uint32_t constant, float value);
    std::int32_t HairIndex(std::uint32_t constant) const;
};

class CTessellatedHairShader
    : public CTessellatedHairShaderAdapter<fzgl::CPhysicallyBasedAnisotropicShader, 7> {
public:
    static constexpr std::uint32_t kNoiseResource = 128;
    static constexpr std::uint32_t kNoiseSize = 128;
    // The noise texture's sampler code in the library.
    static constexpr std::uint32_t kNoiseSampler = 0x80;

    // The hair names after the anisotropic base's: the base's own table would leave
    // them out of a shader made from memory.
    static const fzgl::CShaderConstantTable* ConstantTable() { return TessellatedHairConstantTable(); }

    ~CTessellatedHairShader() override;
    void Destroy() override;
    void Apply() override;
    void SetResource(std::uint32_t id, const fzgl::S_TEXTURE_BINDING* texture, fzgl::CResource* owner) override;

    // Makes the noise texture (formats 0, 1 and 33 tried in turn) and sets it as resource
    // 128; false (and no texture) when none can be made or written.
    bool BuildNoiseTexture(fzgl::CDX11GraphicsDevice* device);

    const fzgl::S_TEXTURE_BINDING* m_noiseView = nullptr;
    fzgl::CResource* m_noiseTexture = nullptr;
};

// The byte of noise texel (column, row), in all four channels.
std::uint8_t HairNoiseByte(std::uint32_t column, std::uint32_t row);

// The hair's parameter set into the shader: every scalar or four-float constant of the
// set whose name the shader has (density, width, radii, colours, gloss) takes its value.
void ApplyHairParameterSet(fzgl::CShader* shader, const fzgl::CHairObject& hair);

// One hair drawn with its tessellated shader: the shader applied, the hair's views bound
// and every segment group of every strand group drawn as one patch draw, the views
// unbound after. The patches drawn (0 for no shader or nothing to draw).
std::uint32_t DrawTessellatedHair(fzgl::CShader* shader, const S_HAIR_TESSELLATION& hair);

// One hair drawn by its colour form as `camera` sees it (the camera's world transform and
// eye, without a model), its strands receiving the sun's shadow from the cascades of
// `receiver` (null: the strands stand in full sun): the hair's parameter set applied,
// then DrawTessellatedHair. The state manager's scene, its shadow sampling and the pixel
// slots are as they were after. The patches drawn.
std::uint32_t DrawTessellatedHairSeen(fzgl::CShader* shader, const fzgl::CHairObject& object,
                                      const S_HAIR_TESSELLATION& hair, const fzgl::S_CAMERA& camera,
                                      fzgl::CShadowMapper* receiver);

class CTessellatedHairShadowMapShader : public CTessellatedHairShaderAdapter<fzgl::CShadowMapShader, 7> {
public:
    static const fzgl::CShaderConstantTable* ConstantTable() { return TessellatedHairShadowConstantTable(); }
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;
};
