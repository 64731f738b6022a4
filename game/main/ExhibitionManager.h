#pragma once
// The exhibition (model showcase): one subject (a family member, a monster, an arms
// unit or a weapon) turning in front of the exhibition camera in one or two views,
// rendered into work textures the menus draw. The layers below its screens read the
// mode (-1 none; 0 one view with its own action frame; 1 two views; 2 view 1 inside
// the host scene) and the flags; its behaviour is defined in game/app, over the
// services the higher layers install (ExhibitionServices.h).
#include "game/main/Singleton.h"

#include <atomic>
#include <cstdint>

class CExhibitionManager : public SystemHeapObject {
public:
    static constexpr std::uint32_t kSubjectActor = 300;
    static constexpr std::uint32_t kNoActor = 316;
    static constexpr std::int32_t kReleaseDelay = 13;

    struct SubjectKey {
        std::int16_t id;
        std::uint8_t kind; // 255: not a unit
        std::uint8_t partySlot;
    };

    // The instance and its mode are atomics: the view manager asks for mode 2 from the
    // drawing thread while the stepping thread runs the showcase.
    static CExhibitionManager* GetInstance() { return s_instance.load(); }
    static void SetInstance(CExhibitionManager* manager) { s_instance.store(manager); }

    // True when the manager exists and its mode is below 3.
    static bool IsActive() {
        const CExhibitionManager* manager = s_instance.load();
        return manager != nullptr && manager->m_mode.load() < 3;
    }
    static bool IsPreparingViews() {
        const CExhibitionManager* manager = s_instance.load();
        return manager != nullptr && manager->m_preparingViews != 0;
    }
    static bool IsDrawing() {
        const CExhibitionManager* manager = s_instance.load();
        return manager != nullptr && manager->m_drawing != 0;
    }

    // Set by the main thread's draw of the views around their deferred passes: a view's
    // G-buffer and shading targets are cleared whole, and its pictures show no radial blur.
    void SetDrawing(std::uint8_t drawing) { m_drawing = drawing; }

    std::uint32_t GetMode() const { return m_mode.load(); }
    std::uint8_t GetShowFlag() const { return m_showFlag; }
    void SetMode(std::uint32_t mode) { m_mode.store(mode); }
    void SetShowFlag(std::uint8_t flag) { m_showFlag = flag; }
    void SetPreparingViews(std::uint8_t preparing) { m_preparingViews = preparing; }
    // Set by the character menus between their set-up and clear; the action layer reads it.
    std::uint8_t IsMenuInUse() const { return m_menuInUse; }
    void SetMenuInUse(std::uint8_t inUse) { m_menuInUse = inUse; }
    // While set the whole action world keeps updating during the showcase.
    std::uint8_t IsFullUpdate() const { return m_fullUpdate; }
    void SetFullUpdate(std::uint8_t full) { m_fullUpdate = full; }

    // The first work-texture slot the views render into (view k: first + 2k); -1 while
    // the showcase has none, and then nothing shows its pictures.
    std::int32_t GetFirstWorkTexture() const { return m_firstWorkTexture; }
    void SetFirstWorkTexture(std::int32_t slot) { m_firstWorkTexture = slot; }
    // Two bytes the screen over the showcase sets while it shows its subjects.
    std::uint8_t GetDisplayByte(std::uint32_t i) const { return i < 2 ? m_displayBytes[i] : 0; }
    void SetDisplayBytes(std::uint8_t value) { m_displayBytes[0] = m_displayBytes[1] = value; }
    bool IsShowing() const { return m_state == 1; }

    // --- behaviour (game/app) ---
    static bool Create();
    static void Destroy();
    void Begin(std::int32_t mode, std::int32_t type, std::int32_t id, std::int32_t model, std::int32_t index);
    void BeginCharacterWithWeapon(std::int32_t id, std::int32_t model, std::int32_t index);
    void BeginCharacter(std::int32_t id, std::int32_t value);
    void End();
    void Reset();
    bool IsLoading() const;
    void Update();
    void RecordViews();
    void Draw();
    // A step the run leaves undrawn (a scripted run that draws some steps only): what the
    // draw does by the steps, without the pictures.
    void LeaveUndrawn();
    void StepInScene();
    void DrawView(float x, float y, float halfWidth, float halfHeight, std::uint32_t view);
    void ResetCameraControls();
    float GetCameraDistance() const;
    float GetLookAtOffset(float zoom) const;
    float GetLookAtHeight(std::uint32_t view, float zoom) const;
    std::uint32_t GetTargetActor(std::uint32_t view) const;
    void GetCameraOffset(float* offset) const;

    std::int32_t GetState() const { return m_state; }
    std::int32_t GetRequestedState() const { return m_requestedState; }
    std::uint32_t GetCurrentBuffer() const { return m_currentBuffer; }
    std::int32_t GetShownBuffer() const { return m_shownBuffer; }
    const SubjectKey& GetSubjectKey() const { return m_subjectKey; }
    std::int32_t GetWeaponId() const { return m_weaponId; }
    std::int32_t GetMemoIndex() const { return m_memoIndex; }
    std::int32_t GetExtraId(std::uint32_t i) const { return i < 3 ? m_extraIds[i] : -1; }
    std::int32_t GetCallerValue() const { return m_callerValue; }
    bool IsSpawned() const { return m_spawned != 0; }
    bool IsReleased() const { return m_released != 0; }
    std::uint8_t GetZoomControl() const { return m_zoomControl; }
    std::uint8_t GetRotationControl() const { return m_rotationControl; }
    std::uint8_t GetAutoRotation() const { return m_autoRotation; }
    void SetResourcesReady(std::uint8_t ready) { m_resourcesReady = ready; }
    void MarkForRemoval(bool rebind, bool remove) {
        m_rebindUnitType = rebind ? 1 : 0;
        m_removeUnitType = remove ? 1 : 0;
    }

private:
    bool HasUnitSubject() const { return m_subjectKey.kind != 0xFF; }
    void ClearSubject();
    void ResetBuffers();
    void SwitchModeViews(bool exhibition);
    void RequestUnitResources(bool pairedBoth, std::int32_t model, std::int32_t index);
    void RequestWeaponModel();
    void StepDrawCounts();
    void StepLoading();
    void StepShowing();
    void StepEnding();
    void RunActionFrame(bool withSpeed);

    static inline std::atomic<CExhibitionManager*> s_instance{nullptr};
    std::atomic<std::uint32_t> m_mode{0xFFFFFFFFu};
    std::int32_t m_state = -1;
    std::int32_t m_requestedState = -1;
    std::uint32_t m_currentBuffer = 0;
    std::int32_t m_shownBuffer = -1;
    std::int32_t m_warmUp = 0;
    SubjectKey m_subjectKey{-1, 0xFF, 0xFF};
    std::int32_t m_memoIndex = -1;
    std::int32_t m_weaponId = -1;
    std::int32_t m_extraIds[3] = {-1, -1, -1};
    std::int32_t m_releaseDelay = 0;
    std::int32_t m_unloadDelay = 0;
    std::uint8_t m_spawnPending = 0;
    std::uint8_t m_spawned = 0;
    std::uint8_t m_released = 0;
    std::uint8_t m_waitingForLoader = 0;
    std::uint8_t m_removeUnitType = 0;
    std::uint8_t m_rebindUnitType = 0;
    std::uint8_t m_resourcesRequested = 0;
    std::uint8_t m_resourcesReady = 0;
    std::uint8_t m_resourceWait = 0;
    std::uint8_t m_updating = 0;
    std::uint8_t m_preparingViews = 0;
    std::uint8_t m_drawing = 0;
    std::uint8_t m_zoomControl = 0;
    std::uint8_t m_rotationControl = 0;
    std::uint8_t m_autoRotation = 0;
    std::uint8_t m_removeActorPending = 0;
    std::uint8_t m_removeModelPending = 0;
    std::uint8_t m_showFlag = 0;
    std::uint8_t m_menuInUse = 0;
    std::uint8_t m_fullUpdate = 0;
    std::int32_t m_unitTypeResources = 0;
    std::int32_t m_equipmentModels[2] = {-1, -1};
    std::int32_t m_callerValue = -1;
    std::int32_t m_stageSetupView = -1;
    std::uint8_t m_stageSetupFlags[2] = {};
    std::int32_t m_firstWorkTexture = -1;
    std::uint8_t m_displayBytes[2] = {};
};
