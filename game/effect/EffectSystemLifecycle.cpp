// The effect system's life around the battles: the start-up tables, each battle's start
// (render registration, the instance tables, the shaders and what the shaders' load
// lets mark) and end, and the free functions the battle scene drives it through.
#include "game/effect/EffectSystem.h"

#include "engine/effect/draw/EffectSystem.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "game/battle/BattleEnv.h"
#include "source/system/LogFile.h"

namespace Effect {

namespace {

// The stage index the stage's need bits are read for: stages past 149 use stage 0's.
constexpr std::int32_t kStageIndexLimit = 150;

// The stage effect numbers of the running stage's stage effect groups. The stage keeps
// no stage effect groups yet (issue 122 places them): none.
std::uint32_t CollectStageEffectNumbers(std::uint16_t* numbers, std::uint32_t capacity) {
    (void)numbers, (void)capacity;
    return 0;
}

} // namespace

CEffectSystem::SEffectJobCapacities CEffectSystem::GetEffectJobCapacities(bool nonCombat) {
    SEffectJobCapacities c{};
    const std::uint32_t combat[3] = {10000, 1, 12000}, quiet[3] = {500, 10000, 1000}, view1[3] = {1, 1, 100};
    for (std::uint32_t g = 0; g < 3; ++g) {
        c.view0[g] = nonCombat ? quiet[g] : combat[g];
        c.view1[g] = view1[g];
    }
    return c;
}

void CEffectSystem::RegisterWithRenderManager(bool nonCombat) {
    // The render manager's engine effect jobs (2 views x 3 groups x 3 buffers) come with
    // its effect display objects (issue 163); until then the capacities are kept for them.
    m_nonCombat = nonCombat;
    m_capacities = GetEffectJobCapacities(nonCombat);
    m_registered = 1;
    ++m_registrations;
}

void CEffectSystem::UnregisterFromRenderManager() {
    if (m_registered == 0) return;
    WaitForEffectJobs();
    m_registered = 0;
    ClearChannelHolds();
}

void CEffectSystem::ReregisterWithRenderManager() {
    if (m_registered == 0) return;
    UnregisterFromRenderManager();
    RegisterWithRenderManager(m_nonCombat);
}

void CEffectSystem::WaitForEffectJobs() {
    if (m_registered == 0) return;
    // Every finish of this system's effect jobs, from the stepping and the drawing
    // thread, under the render lock; no job is recorded yet (issue 163).
    const std::lock_guard<std::mutex> lock(m_renderLock);
}

void CEffectSystem::ClearChannelHolds() {
    const std::lock_guard<std::recursive_mutex> lock(m_requestLock);
    for (CNormalEffectObject* head : m_instanceHeads)
        for (CNormalEffectObject* at = head; at != nullptr; at = at->GetLink(1)) at->SetChannelBusy(false);
}

void CEffectSystem::BeginBattle(CGlobalTextureTable& shaderTable, bool nonCombat, std::int32_t stageIndex) {
    if (m_engine == nullptr) return;
    // What an earlier battle left: its pass shaders forgotten, its instances gone.
    ReleaseShaders();
    ReleaseEffects(false);
    if (m_actions != nullptr) m_actions->ResetWithDefaultLimits();
    m_stage.Reset();
    (void)m_weather.ResetRecords();
    m_managerFrames = m_managerMinutes = 0;
    // In channel mode the four effect channels step and register the battle's effects;
    // without them (a worker that could not be made) this thread does.
    if ((m_systemFlags & kChannelModeFlag) != 0) (void)CreateChannels();
    RegisterWithRenderManager(nonCombat);
    m_slotAllocator.ResetSlots();
    if (m_textures == nullptr)
        if (fzgl::CDX11GraphicsDevice* device = m_engine->m_drawContext.Device())
            m_textures = device->CreateTexContext(kTextureCount);
    m_operationMode = 2;
    if (!LoadShaders(shaderTable)) return;
    if (!LoadMeshContainer()) LogPrintf(GetLog(), "Effect Meshes : none (the mesh file is missing or refused)\n");
    m_systemFlags |= kResourcesReadyFlag;
    (void)MarkNeededByBit(nonCombat ? 1 : 0);
    // Cleared: built together with the collector, the optimiser cannot see that none
    // past count is read.
    std::uint16_t numbers[CEffectTables::kStageEffectNumbers] = {};
    const std::uint32_t count = CollectStageEffectNumbers(numbers, CEffectTables::kStageEffectNumbers);
    MarkStageEffectsNeeded(static_cast<std::uint32_t>(stageIndex >= 0 && stageIndex < kStageIndexLimit ? stageIndex : 0),
                           numbers, count);
}

void CEffectSystem::EndBattle() {
    {
        // Its records' sounds and lights go with them; their instances with the rest.
        const std::lock_guard<std::recursive_mutex> lock(m_requestLock);
        (void)m_stage.ResetRecords();
    }
    ReleaseChannels();
    ReleaseTextures();
    ReleaseMeshContainer();
    ReleaseShaders();
    ClearChannelHolds();
    {
        const std::lock_guard<std::recursive_mutex> lock(m_requestLock);
        StopAllInstances();
        if (m_actions != nullptr) m_actions->ResetSlots();
    }
    // The instances of ids no battle marked (the release took the marked ones) go too:
    // the lists are empty for the next battle.
    ReleaseEffects(false);
    m_systemFlags &= ~kResourcesReadyFlag;
    m_slotAllocator.ResetSlots();
    m_operationMode = 2;
}

void InitializeEffectSystem() {
    if (CEffectSystem* system = GetEffectSystem()) (void)system->LoadTables();
}

void TerminateEffectSystem() {
    CEffectSystem* system = GetEffectSystem();
    if (system == nullptr) return;
    system->ReleaseEffects(true);
    system->ReleaseTables();
}

void BeginBattleEffects(CGlobalTextureTable& shaderTable) {
    CEffectSystem* system = GetEffectSystem();
    if (system == nullptr) return;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Channel mode first: the start makes the channels in it.
    system->SetChannelMode();
    system->BeginBattle(shaderTable, env != nullptr && env->IsNonCombatScene(), env != nullptr ? env->GetStageId() : 0);
}

void EndBattleEffects() {
    if (CEffectSystem* system = GetEffectSystem()) system->EndBattle();
}

std::uint32_t LoadBattleEffects() {
    CEffectSystem* system = GetEffectSystem();
    return system != nullptr ? system->LoadBattleEffects() : 0;
}

void ReleaseBattleEffects() {
    if (CEffectSystem* system = GetEffectSystem()) system->ReleaseBattleEffects();
}

void ClearChannelHolds() {
    if (CEffectSystem* system = GetEffectSystem()) system->ClearChannelHolds();
}

void WaitForEffectJobs() {
    if (CEffectSystem* system = GetEffectSystem()) system->WaitForEffectJobs();
}

void ClearNeededEffects() { CEffectSystem::ClearNeeded(); }

void MarkEffectNeeded(std::int32_t id) { CEffectSystem::MarkNeeded(id); }

} // namespace Effect
