#pragma once
// The new adventure's preview world: the render, action and unit systems the twins'
// preview runs on, built when the diary's new-adventure panel begins and torn down in
// reverse when it ends. The game installs it for the panel (CProtagonistPreview::SetWorld).
#include "game/ui/flow/ProtagonistPreview.h"

#include <cstdint>
#include <memory>

class CBattleActionWorld;
class CLightManager;
class CRenderManager;
class CShadowRenderSystem;

class CAppProtagonistPreviewWorld final : public IProtagonistPreviewWorld {
public:
    // The actors of view 0 and 1.
    static constexpr std::int32_t kViewActors[2] = {300, 301};
    static constexpr std::uint32_t kLogSteps = 48;

    CAppProtagonistPreviewWorld();
    ~CAppProtagonistPreviewWorld();

    void Build() override;
    void TearDown(bool destroyActors) override;
    void LoadResources() override;
    void SpawnActors() override;
    bool IsResourceWorkDone() override;
    void UpdateShowcase() override;
    void DrawShowcase() override;
    bool IsPlayerModelReady(std::int32_t k) override;
    std::int32_t GetFirstWorkTexture() override;
    TextureHandle GetWorkTexture(std::int32_t slot) override;
    void SetDisplayBytes(std::uint8_t value) override;

    // The steps of the last build and tear-down, in the order they ran.
    std::uint32_t StepCount() const { return m_steps; }
    const char* Step(std::uint32_t i) const { return i < m_steps ? m_log[i] : nullptr; }
    void ClearSteps() { m_steps = 0; }
    // Both twins' unit types were found and their personal records read.
    std::uint32_t RecordsRead() const { return m_recordsRead; }

private:
    void Log(const char* step);

    std::unique_ptr<CBattleActionWorld> m_actionWorld;
    std::unique_ptr<CLightManager> m_lights;
    std::unique_ptr<CShadowRenderSystem> m_shadows;
    const char* m_log[kLogSteps] = {};
    std::uint32_t m_steps = 0;
    std::uint32_t m_recordsRead = 0;
    // The program's render manager when this preview made it, else null.
    CRenderManager* m_ownedRender = nullptr;
    // The preview's own render manager while it is the program's (null: a scene's stands).
    CRenderManager* OwnedRenderManager() const;
    bool m_ownsViews = false, m_ownsCameras = false, m_ownsActionSystem = false;
    bool m_ownsDeferredRenderer = false;
    bool m_ownsPostEffects = false;
    bool m_ownsUnitTypes = false, m_ownsPersonalData = false, m_ownsWorkSlots = false, m_ownsActionWorld = false;
    bool m_ownsModelWork = false;
};

// The program's one preview world.
CAppProtagonistPreviewWorld& GetAppProtagonistPreviewWorld();
