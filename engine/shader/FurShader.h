#pragma once
// Fur drawn as shells: the mesh once per layer, pushed out along the normal and faded
// towards end colours computed per layer on the CPU, every shell on the program pass
// after the base passes. An optional direction map is rendered first into the current
// target of a ring the game supplies.
#include "engine/shader/PhysicallyBasedShader.h"
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

class CDX11Surface;

// Render targets of the direction map: `count` entries, `current` the one drawn into.
class CFurDirectionMapRing : public CResource {
public:
    static constexpr std::uint32_t kCapacity = 4;
    struct S_ENTRY {
        const S_TEXTURE_BINDING* texture = nullptr;
        CDX11Surface* surface = nullptr;
    };
    void Destroy() override {}
    // Steps back one entry; the new current index.
    std::uint32_t StepBack() {
        current = (current != 0 ? current : count) - 1;
        return current;
    }

    std::uint32_t count = 0;
    std::uint32_t current = 0;
    S_ENTRY entries[kCapacity];
};

enum E_FUR_CONSTANT : std::uint32_t {
    kFurTF = 0, kFurOmega, kFurASp, kFurUV,
    kFurEndDif, kFurEndAmb, kFurLength, kFurLayers, kFurRoC, kFurOffset, kFurOfSc, kFurCurDif, kFurCurSpc, kFurCurAmb,
    kFurConstantCount
};

class CFurShader : public CShader {
public:
    static const CShaderConstantTable* ConstantTable();
    CFurShader();
    ~CFurShader() override;
    bool Setup() override;
    bool BeginPass(std::uint32_t pass) override;
    void ResetPass() override;
    void EndPass() override;
    void Apply() override;
    bool IsFurShader() override { return true; }

    void SetDirectionMapRing(CFurDirectionMapRing* ring);

    CFurDirectionMapRing* m_ring = nullptr;
    std::int32_t m_currentFurPass = -1;
    std::int32_t m_directionPass = -1;
    std::int32_t m_baseDrawPass = -1;
    std::int32_t m_basePassCount = 0;

protected:
    bool MakeDirectionTargetCurrent();
};

class CFurUtilShader : public CFurShader {
public:
    static const CShaderConstantTable* ConstantTable();
    bool Setup() override;
    std::uint32_t GetPassCount() override;
    bool BeginPass(std::uint32_t pass) override;
    void EndPass() override;
    void Apply() override;

    std::int32_t GetLayerCount() const;
    std::int32_t GetBasePassCount() const { return m_basePassCount; }
    bool IsShellPass() const { return m_basePassCount <= m_currentFurPass; }
    bool IsDirectionPass() const { return m_currentFurPass == m_directionPass; }

    std::int32_t m_layerSnapshot = 0;
    std::uint8_t m_savedBlend = 0;
    std::uint8_t m_savedDepthWrite = 0;
    std::uint32_t m_savedStencilMask = 0;
    // The three states are saved at the first shell pass; only saved states are restored.
    std::uint8_t m_statesSaved = 0;
    std::uint8_t m_blendColor = 0;
};

class CPhysicallyBasedFurShader : public CPhysicallyBasedShaderBase<CFurUtilShader> {
public:
    static const CShaderConstantTable* ConstantTable();
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

protected:
    std::uint32_t FirstPbConstant() const override { return kFurConstantCount; }
};

// Process-wide; shell passes compare the layer alpha with it (0: never).
void SetFurAlphaThreshold(float threshold);
float GetFurAlphaThreshold();

} // namespace fzgl
