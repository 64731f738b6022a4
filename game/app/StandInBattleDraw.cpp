#include "game/app/StandInBattleDraw.h"

#include "engine/model/Camera.h"
#include "engine/model/ModelData.h"
#include "game/app/StandInHair.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/ModelSystem.h"
#include "game/battle/Battle.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/scene/BattleMainSystems.h"
#include "game/render/CameraManager.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/RenderManager.h"
#include "game/render/ViewManager.h"
#include "game/render/LightManager.h"
#include "game/render/SceneRenderSystems.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageSystem.h"

#include <cmath>
#include <mutex>

namespace {

// A field where no unit is controlled (the camp, whose leader has no actor, or a battle
// without a party) has no character for the field camera to stand behind: view 0 looks
// at the field's centre from its front left, above it. A grey sky and a white sun from
// above the camera's left shoulder.
constexpr float kFieldCentre = 32000.0f;
constexpr float kEyeLeft = -300.0f;
constexpr float kEyeUp = 380.0f;
constexpr float kEyeBack = 700.0f;
constexpr float kChestHeight = 90.0f;

bool HasControlledUnit() {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const CBattle* battle = CBattle::GetInstance();
    return players != nullptr && battle != nullptr && players->GetPlayerCount() > 0 &&
           battle->GetArmyOrNull(players->GetPlayerArmy(0, 0)) != nullptr;
}

void SetDefaultLighting(CPosedModelDraw::SView& view) {
    view.ambient = {0.2f, 0.2f, 0.24f, 1.0f};
    view.sunDirection = {0.4f, -0.8f, -0.45f, 0.0f};
    view.sunColour = {0.55f, 0.55f, 0.5f, 1.0f};
}

// The picture is view 0's as its camera modules move it (the field camera behind the
// player's unit, flights, shakes), seen through view 0's lens, as the stage's terrain,
// sky, sea and grass are, so that all share one depth.
void TakeFieldView(CPosedModelDraw::SView& field) {
    CViewManager* views = CViewManager::Get();
    const CView* view = views != nullptr ? views->GetView(0) : nullptr;
    if (view == nullptr) return;
    field.eye = view->eye;
    field.lookAt = view->target;
    field.fieldOfView = view->m_fieldOfViewDegrees * 0.017453292f;
    field.nearPlane = view->nearDistance;
    field.farPlane = view->farDistance;
    field.aspect = view->aspect;
}

// View 0 placed over the field's centre once, where no unit is controlled; the field
// camera keeps it as the point it holds. Where a unit is controlled the battle places the
// view and the field camera stands behind the unit.
void PlaceViewWithoutUnit() {
    CCameraManager* camera = CCameraManager::Get();
    if (camera == nullptr || camera->HasPlacement(0) || HasControlledUnit()) return;
    const CStageManager* stage = CStageManager::GetInstance();
    const float ground = stage != nullptr ? stage->GetHeightfieldHeight(kFieldCentre, kFieldCentre) : 0.0f;
    camera->PlaceView(0, Vector4{kFieldCentre + kEyeLeft, ground + kEyeUp, kFieldCentre + kEyeBack, 1},
                      Vector4{kFieldCentre, ground + kChestHeight, kFieldCentre, 1});
}

// Once the stage's environment has a time of day, view 0's sun and ambient come from the
// light manager it feeds, so that the picture follows the day.
void TakeStageLighting(CPosedModelDraw::SView& view) {
    const CStageEnvSystem* env = GetStageEnvSystem();
    const CLightManager* lights = GetStageEnvLightManager();
    if (env == nullptr || lights == nullptr || env->GetTimeCtrl().currentId < 0) return;
    const CDirectionalLightSet& set = lights->GetDirectionalLights();
    const SDirectionalLight* sun = set.GetRecord(0, set.GetDefaultLightIndex(0, 0));
    if (sun == nullptr) return;
    const float k = sun->intensity > 0.0f ? sun->intensity : 1.0f;
    view.sunDirection = sun->direction;
    view.sunColour = {sun->colour.x * k, sun->colour.y * k, sun->colour.z * k, 1.0f};
    const Vector4& ambient = lights->GetEnvironmentColour(0);
    view.ambient = {ambient.x, ambient.y, ambient.z, 1.0f};
}

// The sun and ambient the step last took for view 0 (the camp's too, which records no
// bodies), which the deferred shading lights the G-buffer by: written on the step thread,
// read by the draw.
std::mutex g_shadingLightLock;
CPosedModelDraw::SView g_shadingLight;

void KeepShadingLight(const CPosedModelDraw::SView& view) {
    std::lock_guard<std::mutex> lock(g_shadingLightLock);
    g_shadingLight = view;
}

// The units receive the sun's shadow from the cascades this frame's shadow pass drew.
fzgl::CShadowMapper* ReceiverOf(std::uint32_t view) {
    const CShadowRenderSystem* shadows = CShadowRenderSystem::Get();
    return shadows != nullptr ? shadows->GetReceiverMapper(view) : nullptr;
}

// The bodies' shading class in the G-buffer: the value a shown model writes.
constexpr std::uint8_t kBodyStencil = 3;

// The stand-in ground is modelled about its origin: it lies under the units, at the
// field's centre.
const Matrix44 kGroundPlace{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {kFieldCentre, 0, kFieldCentre, 1}}};

} // namespace

void CStandInBattleDraw::PlaceFieldCamera() {
    PlaceViewWithoutUnit();
    CPosedModelDraw::SView view;
    SetDefaultLighting(view);
    TakeFieldView(view);
    TakeStageLighting(view);
    KeepShadingLight(view);
}

void CStandInBattleDraw::Record() {
    PlaceViewWithoutUnit();
    CPosedModelDraw::SFrame& frame = m_pass.BeginFrame();
    SetDefaultLighting(frame.view);
    TakeFieldView(frame.view);
    TakeStageLighting(frame.view);
    KeepShadingLight(frame.view);
    // The ground is the stage's terrain, drawn by the stage's own hooks before this.
    if (const CVeskModelSystem* models = GetModelSystem()) {
        std::uint32_t count = 0;
        CVeskModuleModelBase* const* modules = models->GetFrameList(&count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const CVeskModuleModelBase* module = modules[i];
            // The units' bodies (models from the resource table) and the drops a
            // reward leaves (item models, posed at their own place); weapons are left
            // to the passes that will draw them.
            if (module == nullptr || (module->m_modelSource != 0 && module->m_modelSource != 4) ||
                !module->CanDrawInView(0))
                continue;
            const CVeskMainModelObject* object = module->GetMainModelObject();
            if (object == nullptr || object->jointMatrices == nullptr) continue;
            (void)m_pass.AddModel(frame, object->modelData, object->jointMatrices, object->PosedCount(), kGroundPlace,
                                  object->GetClothObjectSet());
        }
    }
    m_pass.PublishFrame(frame);
}

bool CStandInBattleDraw::DrawsDeferred() {
    return StageGroundDrawsDeferred() && GetGBufferWriter(CPosedModelDraw::GetShaderSceneSlot()) != nullptr;
}

void CStandInBattleDraw::Draw(std::uint32_t view) {
    if (view != 0 || DrawsDeferred()) return;
    m_pass.WithFrame(false, [this, view](const CPosedModelDraw::SFrame& frame) {
        (void)m_pass.DrawModels(frame, ReceiverOf(view));
    });
}

void CStandInBattleDraw::LightShading(std::uint32_t view, CRenderManager* lights) {
    if (view != 0 || lights == nullptr) return;
    std::lock_guard<std::mutex> lock(g_shadingLightLock);
    lights->SetViewLighting(view, g_shadingLight.ambient, g_shadingLight.sunDirection, g_shadingLight.sunColour);
}

void CStandInBattleDraw::DrawGBuffer(std::uint32_t view) {
    fzgl::CShader* writer = GetGBufferWriter(CPosedModelDraw::GetShaderSceneSlot());
    if (view != 0 || writer == nullptr || !StageGroundDrawsDeferred()) return;
    m_pass.WithFrame(false, [this, view, writer](const CPosedModelDraw::SFrame& frame) {
        (void)m_pass.DrawModelsInto(frame, ReceiverOf(view), writer, kBodyStencil);
        std::lock_guard<std::mutex> lock(m_hairLock);
        if (m_hair == nullptr) return;
        const CPosedModelDraw::SView& seen = frame.view;
        fzgl::CCamera camera;
        camera.Set(seen.eye, seen.lookAt, {0, 1, 0, 0}, 0, seen.fieldOfView, seen.nearPlane, seen.farPlane, seen.aspect, 0);
        camera.Update(true, true);
        (void)m_hair->DrawGBuffer(camera, ReceiverOf(view));
    });
}

void CStandInBattleDraw::SetHair(CStandInHair* hair) {
    std::lock_guard<std::mutex> lock(m_hairLock);
    m_hair = hair;
}
