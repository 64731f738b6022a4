#pragma once
// The game-wide post-effect manager: the engine work of its embedded CFZGLPfxManager,
// the engine's tone-map record every material shader reads and the tone-map accessory
// that fixes the engine's curve type (3) and exposure mode (1). A manager that was never
// created, or whose creation failed, draws nothing: BeginView answers true, RunPackage
// false, and the tone map stays at white 1.0 and exposure 1.0.
#include "game/render/PfxManager.h"

#include <cstdint>

namespace fzgl {
class CShaderAccessory;
class CToneMapParameter;
} // namespace fzgl

class CPostEffectManager {
public:
    CPostEffectManager() = default;
    virtual ~CPostEffectManager();
    CPostEffectManager(const CPostEffectManager&) = delete;
    CPostEffectManager& operator=(const CPostEffectManager&) = delete;

    // Term, then the tone-map objects and the packages of the archive; false when the
    // packages cannot be loaded (the manager then stays not initialised).
    bool Create();
    // The same with the package bytes given (the archive is not read).
    bool CreateFromBytes(const SPfxPackageBytes& bytes);
    // Everything Create made; a second Term does nothing.
    void Term();
    // Around a device reset for a new resolution: the engine resources go before, and
    // come back after with the scene inputs bound.
    void ReleaseForReset();
    void RestoreAfterReset();
    void BindSceneInputs();
    // Each step while not initialised: white point and fixed exposure 1.0.
    void ResetFrameParams();

    bool BeginView(std::uint32_t view);
    void EndView(std::uint32_t view);
    bool RunPackage(std::uint32_t slot, std::uint32_t view);

    bool IsCreated() const { return m_created != 0; }
    bool IsInitialised() const { return m_pfx.IsInitialised(); }
    CFZGLPfxManager& Pfx() { return m_pfx; }
    const CFZGLPfxManager& Pfx() const { return m_pfx; }
    fzgl::CToneMapParameter* ToneMapParameter() const { return m_toneMap; }

private:
    bool CreateToneMap();
    bool Restore(const SPfxPackageBytes* bytes);

    CFZGLPfxManager m_pfx;
    fzgl::CShaderAccessory* m_accessory = nullptr;
    void* m_accessoryMemory = nullptr;
    fzgl::CToneMapParameter* m_toneMap = nullptr;
    // The bytes the manager was made from when they were given (tests): a reset reloads
    // them rather than the archive.
    SPfxPackageBytes m_bytes{};
    std::uint8_t m_fromBytes = 0;
    std::uint8_t m_created = 0;
};

// The global manager: made and created when a battle scene (or the diary's 3D scene)
// starts, destroyed when it ends; null in between.
CPostEffectManager* GetPostEffectManager();
CPostEffectManager* CreatePostEffectManager();
void DestroyPostEffectManager();
// The write frame's copy of the manager's records, as the render manager publishes it.
void PublishPostEffectFrame(SRenderFrameData& frame);
