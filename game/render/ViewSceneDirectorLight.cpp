// The scene lighting: while a player's motion of the scene-light kind plays, the view's
// main light sinks to a small share
// of the environment's, its second light turns to come from the camera, a spot light
// follows the actor, and the third fog record draws nearer and fainter. It fades in over
// 20 steps, holds, lets the spot light go when the camera leaves the motion view, and
// fades back over 46 steps.
#include "game/render/ViewSceneDirector.h"

#include "engine/model/Scene.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/battle/BattleEnv.h"
#include "game/data/UnitKey.h"
#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "game/render/CameraManager.h"
#include "game/render/LightManager.h"
#include "source/system/LogFile.h"
#include "game/render/ViewManager.h"
#include "source/system/SystemHeap.h"

#include <cmath>

namespace {

constexpr std::uint64_t kSceneLightBit = 1ull << 33;
constexpr float kFadeIn = 0.05f;
constexpr float kFadeBack = 0.022f;
constexpr float kBaseShare = 0.02f;
constexpr float kFogShare = 0.3f;
constexpr float kFogStart = 3000.0f;
constexpr float kFogEnd = 12000.0f;
constexpr std::uint16_t kShadowKeepingCharacter = 43;
constexpr std::uint32_t kSceneFog = 2;
constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = 180.0f / kPi;
// The light class of the actor (the personal data record's byte 16) is not read by the
// actor layer yet: every actor lights as class 0.
std::uint32_t LightClassOf(const CVeskModuleStatusBase* /*actor*/) { return 0; }

Vector4 Rotate(const float q[4], const Vector4& v) {
    // v + 2 w (q x v) + 2 q x (q x v)
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float tx = 2.0f * (y * v.z - z * v.y), ty = 2.0f * (z * v.x - x * v.z), tz = 2.0f * (x * v.y - y * v.x);
    return Vector4{v.x + w * tx + (y * tz - z * ty), v.y + w * ty + (z * tx - x * tz), v.z + w * tz + (x * ty - y * tx),
                   v.w};
}

Vector4 Mix(const Vector4& a, const Vector4& b, float t) {
    return Vector4{(1.0f - t) * a.x + t * b.x, (1.0f - t) * a.y + t * b.y, (1.0f - t) * a.z + t * b.z, a.w};
}

// Where the actor's unit stands; false for an actor without a unit on the field.
bool PositionOf(const CVeskModuleStatusBase* actor, Vector4* at) {
    if (actor == nullptr || actor->GetId() < 0 || static_cast<std::uint32_t>(actor->GetId()) >= CViewSceneDirector::kUnitIds)
        return false;
    const IActionWorld& world = GetActionWorld();
    const std::uint32_t slot = world.GetArmySlotOfUnit(static_cast<std::uint32_t>(actor->GetId()));
    return slot < CViewSceneDirector::kUnitSlots && world.GetArmyPosition(slot, at);
}

// The light from the camera: -(sin y cos p, sin p, cos y cos p) for the view's yaw and
// pitch.
Vector4 CameraLightDirection(std::uint32_t view) {
    const CViewManager* views = CViewManager::Get();
    const CView* v = views != nullptr ? views->GetView(view) : nullptr;
    if (v == nullptr) return Vector4{0.0f, -1.0f, 0.0f, 0.0f};
    const float fx = v->target.x - v->eye.x, fy = v->target.y - v->eye.y, fz = v->target.z - v->eye.z;
    const float yaw = std::atan2(fx, fz);
    const float pitch = std::atan2(fy, std::sqrt(fx * fx + fz * fz));
    Vector4 d{-std::sin(yaw) * std::cos(pitch), -std::sin(pitch), -std::cos(yaw) * std::cos(pitch), 0.0f};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0.0f) d.x /= length, d.y /= length, d.z /= length;
    return d;
}

} // namespace

bool CViewSceneDirector::LoadViewScenes(std::uint32_t view) {
    if (view >= kViewCount) return false;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && !env->IsCombatScene()) return false;
    (void)LoadCameraMotions(view);
    m_curves[view].Unload();
    CPackedContainer container;
    const bool loaded = container.LoadFile(0, kActorDataFile) && m_curves[view].LoadFrom(container);
    container.Release();
    return loaded;
}

void CViewSceneDirector::ReleaseViewScenes() {
    m_sharedMotions.ReleaseAll();
    for (std::uint32_t view = 0; view < kViewCount; ++view) {
        m_curves[view].Unload();
        m_viewMotions[view].ReleaseAll();
        m_views[view].cameraMotion = nullptr;
        // The requests stay: the motion sets that made them may stay loaded for the
        // next battle, whose load then reads their motions again.
        m_cameraLoaded[view] = 0;
    }
}

void CViewSceneDirector::SetLightManager(CLightManager* lights) {
    if (m_lights != nullptr && m_spotIndex >= 0) m_lights->GetSpotLights().Release(static_cast<std::uint32_t>(m_spotIndex));
    m_spotIndex = -1;
    m_lights = lights;
    if (m_lights == nullptr) return;
    // Black until a scene light is set up: the pool's lists leave it out.
    const std::uint32_t index = m_lights->AddSpotLight(SSpotLightDescription{}, 0);
    m_spotIndex = index < CSpotLightPool::kLights ? static_cast<std::int32_t>(index) : -1;
}

void CViewSceneDirector::CaptureBaseLights(std::uint32_t view) {
    ViewState& v = m_views[view];
    for (std::uint32_t i = 0; i < 2; ++i) {
        const bool published = m_lights != nullptr && m_lights->GetDirectionalLights().GetPublishedCount(view) > i;
        const SPublishedDirectionalLight light =
            published ? m_lights->GetDirectionalLights().GetPublished(view, i) : SPublishedDirectionalLight{};
        v.base[i][0] = light.direction;
        v.base[i][1] = light.colour;
    }
    if (m_lights != nullptr) v.savedFog = m_lights->GetFogRecord(kSceneFog, view);
    v.base[0][1].x *= kBaseShare;
    v.base[0][1].y *= kBaseShare;
    v.base[0][1].z *= kBaseShare;
    v.lightOn = true;
}

void CViewSceneDirector::SetUpSceneSpot(std::uint32_t view, const SSceneLightEntry& entry) {
    const float q[4] = {entry.rotation[0] / 10000.0f, entry.rotation[1] / 10000.0f, entry.rotation[2] / 10000.0f,
                        entry.rotation[3] / 10000.0f};
    const CCurveSet& curves = m_curves[view];
    float c[5];
    for (std::uint32_t i = 0; i < 5; ++i)
        c[i] = entry.curves[i] < 0 ? 0.0f : curves.Evaluate(static_cast<std::uint32_t>(entry.curves[i]), 0.0f);
    static constexpr Vector4 kColours[2] = {{8.0f, 7.96f, 7.6f, 1.0f}, {2.0f, 1.995f, 1.95f, 1.0f}};
    const std::uint32_t lightClass = LightClassOf(m_views[view].lightActor);
    m_spot.vectors[0] = Vector4{static_cast<float>(entry.offset[0]), static_cast<float>(entry.offset[1]),
                                static_cast<float>(entry.offset[2]), 1.0f};
    m_spot.vectors[1] = Rotate(q, Vector4{0.0f, 0.0f, 1.0f, 0.0f});
    // Without the view's curves (a scene that loads none) the spot light has no cone
    // or range to shine with: it stays black.
    const bool shines = lightClass < 2 && curves.GetCount() != 0;
    m_spot.vectors[2] = shines ? kColours[lightClass] : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    const float reach = c[2] * c[4];
    m_spot.vectors[3] = Vector4{reach != 0.0f ? 1.0f / (reach * reach) : 0.0f, c[3] + 1.0f, 0.0f, c[4] * c[4]};
    fzgl::S_LIGHT_DESC cone{};
    fzgl::SetSpotConeAngles(&cone, c[1] / kDegrees, c[0] / kDegrees);
    m_spot.vectors[4] = Vector4{cone.cone[0], cone.cone[1], cone.cone[2], cone.cone[3]};
    m_spot.joint = entry.joint;
}

void CViewSceneDirector::BeginSceneLight(std::uint32_t view, const CVeskModuleStatusBase* actor,
                                         const SSceneLightList* list, float t, float d) {
    if (view >= kViewCount) return;
    ViewState& v = m_views[view];
    if (v.lightState == 5 || v.lightState == 6) {
        v.blendA = v.blendB = 0.0f;
        v.lightOn = false;
        v.lightState = 0;
    }
    const std::uint32_t lights = list != nullptr && list->items != nullptr ? list->count : 0;
    if (!v.lightOn) {
        CaptureBaseLights(view);
        ++m_figures.sceneLights;
        LogPrintf(GetLog(), "Scene Director : scene light begun on view %u for unit %d, %u lights in its list\n", view,
                  actor != nullptr ? actor->GetId() : -1, lights);
    }
    v.lightActor = actor;
    for (std::uint32_t i = 0; i < lights; ++i) {
        const SSceneLightItem* item = list->items[list->first + i];
        if (item == nullptr || item->entry == nullptr) continue;
        const float f = static_cast<float>(item->triggerFrame);
        // An item due exactly at t + d belongs to the next step.
        if (!(t <= f && f < t + d)) continue;
        SetUpSceneSpot(view, *item->entry);
        ++m_figures.sceneLightsArmed;
        LogPrintf(GetLog(), "Scene Director : scene light armed on view %u at frame %u (joint %d, %s)\n", view,
                  item->triggerFrame, item->entry->joint,
                  m_spot.vectors[2].x != 0.0f ? "shining" : "black: no curves or no light class");
    }
}

void CViewSceneDirector::EndSceneLight(std::uint32_t view) {
    if (view >= kViewCount) return;
    ViewState& v = m_views[view];
    if (!v.lightOn || v.lightState < 1 || v.lightState > 4) return;
    v.lightState = 5;
    v.blendB = 1.0f;
}

void CViewSceneDirector::GiveBackSceneFog(std::uint32_t view) {
    ViewState& v = m_views[view];
    if (!v.fogHeld) return;
    if (m_lights != nullptr) m_lights->GetFogRecord(kSceneFog, view) = v.savedFog;
    v.fogHeld = false;
}

void CViewSceneDirector::StepSceneLight(std::uint32_t view) {
    ViewState& v = m_views[view];
    CBattleEnv* env = CBattleEnv::GetInstance();
    if (!v.lightOn) {
        if (env != nullptr) env->RequestClearFlags(kSceneLightBit);
        return;
    }
    if (env != nullptr) env->RequestSetFlags(kSceneLightBit);
    ++m_figures.litSteps;
    if (v.lightState == 0) {
        v.blendA = v.blendB = 0.0f;
        v.lightState = 1;
        for (std::uint32_t i = 0; i < 2; ++i) {
            const SDirectionalLight* r =
                m_lights != nullptr ? m_lights->GetDirectionalLights().GetRecord(view, i) : nullptr;
            const Vector4 direction = r != nullptr ? r->direction : Vector4{};
            const Vector4 colour = r != nullptr ? r->colour : Vector4{};
            v.saved[i][0] = v.current[i][0] = direction;
            v.saved[i][1] = v.current[i][1] = colour;
        }
    }
    switch (v.lightState) {
    case 1:
        if (v.blendA < 1.0f) {
            v.blendA += kFadeIn;
            if (v.blendA > 1.0f) v.blendA = 1.0f, v.lightState = 2;
        }
        break;
    case 2: v.blendA = 1.0f; break;
    case 3:
        if (v.blendB < 1.0f) {
            v.blendB += kFadeIn;
            if (v.blendB > 1.0f) v.blendB = 1.0f, v.lightState = 4;
        }
        break;
    case 4: v.blendB = 1.0f; break;
    case 5:
        if (v.blendB > 0.0f) {
            v.blendB = v.blendB - kFadeBack > 0.0f ? v.blendB - kFadeBack : 0.0f;
            v.blendA -= kFadeBack;
        } else if (v.blendA > 0.0f) {
            v.blendA -= kFadeBack;
        } else {
            v.blendB = 0.0f;
            v.lightState = 6;
        }
        if (v.blendA < 0.0f) v.blendA = 0.0f;
        break;
    default:
        v.lightState = 0;
        v.lightOn = false;
        break;
    }
    if (v.lightState == 2) ++m_figures.fullyLitSteps;
}

void CViewSceneDirector::RecordSceneLight(std::uint32_t view) {
    ViewState& v = m_views[view];
    if (!v.lightOn || m_lights == nullptr || v.lightActor == nullptr) {
        // The fog this lighting moved goes back as it was found.
        if (!v.lightOn) GiveBackSceneFog(view);
        return;
    }
    CDirectionalLightSet& set = m_lights->GetDirectionalLights();
    SDirectionalLight* r0 = set.GetRecord(view, 0);
    SDirectionalLight* r1 = set.GetRecord(view, 1);
    SSpotLight* spot = m_spotIndex >= 0 ? m_lights->GetSpotLights().GetRecord(static_cast<std::uint32_t>(m_spotIndex))
                                        : nullptr;
    const float a = v.blendA, b = v.blendB;
    // A joint's own matrix is the model layer's: a joint's light follows the unit.
    Vector4 at{0.0f, 0.0f, 0.0f, 1.0f};
    const bool placed = PositionOf(v.lightActor, &at);
    if (spot != nullptr && !placed) spot->light.colour = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    if (spot != nullptr && placed) {
        SSpotLightDescription& p = spot->light;
        const Vector4& offset = m_spot.vectors[0];
        p.position = Vector4{at.x + offset.x, at.y + offset.y, at.z + offset.z, 1.0f};
        const Vector4& dir = m_spot.vectors[1];
        p.direction = Vector4{dir.x * a, dir.y * a, dir.z * a, p.direction.w};
        const Vector4& colour = m_spot.vectors[2];
        p.colour = Vector4{colour.x * a, colour.y * a, colour.z * a, colour.w};
        p.attenuation = m_spot.vectors[3];
        p.cone = m_spot.vectors[4];
    }
    const auto scaleSpot = [&](float k) {
        if (spot != nullptr) spot->light.colour.x *= k, spot->light.colour.y *= k, spot->light.colour.z *= k;
    };
    if (r0 != nullptr && r1 != nullptr) {
        switch (v.lightState) {
        case 1:
        case 2:
            scaleSpot(a);
            r0->colour = Mix(r0->colour, v.base[0][1], a);
            r1->colour = Mix(r1->colour, v.base[1][1], a);
            r1->direction = CameraLightDirection(view);
            for (std::uint32_t i = 0; i < 2; ++i) {
                const SDirectionalLight* r = i == 0 ? r0 : r1;
                v.saved[i][0] = v.current[i][0] = r->direction;
                v.saved[i][1] = v.current[i][1] = r->colour;
            }
            break;
        case 3:
        case 4:
            r0->colour = Mix(v.saved[0][1], v.base[0][1], b);
            r1->colour = Mix(v.saved[1][1], v.base[1][1], b);
            r1->direction = CameraLightDirection(view);
            scaleSpot(1.0f - b);
            v.current[0][0] = r0->direction, v.current[0][1] = r0->colour;
            v.current[1][0] = r1->direction, v.current[1][1] = r1->colour;
            break;
        default:
            r0->colour = Mix(r0->colour, v.current[0][1], b);
            r1->colour = Mix(r1->colour, v.current[1][1], b);
            scaleSpot(0.0f);
            break;
        }
        // The step published its lights before the record step: the frame is handed
        // the lights as relit here.
        (void)set.Publish(view);
    }
    // The third fog record draws toward a near, faint fog in proportion to the lighting,
    // from the record as the lighting found it: nothing else rewrites it every step, so
    // easing the live record would compound step by step.
    EngineFogRecord& fog = m_lights->GetFogRecord(kSceneFog, view);
    const EngineFogRecord& from = v.savedFog;
    const float h = kFogShare * a;
    fog = from;
    v.fogHeld = true;
    fog.kind = h > 0.0f ? 4u : from.kind;
    fog.start = (1.0f - h) * from.start + kFogStart * h;
    fog.end = (1.0f - h) * from.end + kFogEnd * h;
    fog.density = from.density * (1.0f - h);
    for (Vector4* c : {&fog.firstColour, &fog.secondColour})
        c->x *= 1.0f - h, c->y *= 1.0f - h, c->z *= 1.0f - h, c->w *= 1.0f - h;
}

float CViewSceneDirector::GetSceneDim(std::uint32_t view) const {
    const ViewState& v = m_views[view % kViewCount];
    return v.lightOn ? 1.0f - v.blendA : 1.0f;
}

float CViewSceneDirector::GetEnvironmentDim(std::uint32_t view) const {
    const ViewState& v = m_views[view % kViewCount];
    return v.lightOn ? (1.0f - v.blendA) * 0.8f + 0.2f : 1.0f;
}

bool CViewSceneDirector::ComputeKeepsShadows(std::uint32_t view) const {
    const ViewState& v = m_views[view % kViewCount];
    if (!v.lightOn || std::fabs(v.blendA - 1.0f) > 1.1920929e-5f) return true;
    // Character 43's scenes keep their shadows under the full scene light.
    CUnitKey key;
    const std::int32_t unit = v.lightActor != nullptr ? v.lightActor->GetId() : -1;
    return unit >= 0 && GetActionWorld().GetUnitKeyOfUnit(static_cast<std::uint32_t>(unit), &key) &&
           key.kind == CUnitKey::kFamilyMember && key.id == kShadowKeepingCharacter;
}

void CViewSceneDirector::PublishKeepsShadows() {
    for (std::uint32_t view = 0; view < kViewCount; ++view)
        m_keepsShadows[view].store(ComputeKeepsShadows(view), std::memory_order_release);
}
