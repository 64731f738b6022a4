// The model modules' draw side: the view decision of each frame, what a view may draw,
// the stencil bits and the entries of the views' draw lists and the shadow list; the
// queries of what a model is and how it shows (kind, body attribute, radius, facing).
#include "engine/model/ModelData.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/effect/ActionEffects.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelModuleCommon.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/UnitKey.h"

#include <cmath>

namespace {

using Common = CVeskModuleModelCommon;

constexpr float kViewHoldFrames = 180.0f;
constexpr float kNoViewDistance = 15000.0f;
constexpr float kDrawnWeight = 0.01f;

std::uint32_t CulledBit(std::uint32_t view) { return Common::kActorCulledView0 << (view & 1); }
std::uint32_t HiddenBit(std::uint32_t view) { return Common::kActorHiddenView0 << (view & 1); }

std::int32_t KindOf(const CVeskModuleStatusBase* status) { return status != nullptr ? status->GetKind() : -1; }

// Writes one draw index into every model object the module draws with.
template <class Set> void ForEachDrawObject(const Common& model, Set set) {
    CVeskMainModelObject* objects[Common::kDrawObjects];
    const std::uint32_t n = model.GetDrawObjects(objects);
    for (std::uint32_t i = 0; i < n; ++i) set(objects[i]);
}

// The actor the views answer for: a carried weapon is drawn as part of its carrier, so
// the camera's hide and fade of the carrier (the player's unit hidden with the camera at
// her eyes) take her weapons too; any other actor, or a weapon whose carrier has gone,
// is asked for by its own index.
std::int32_t ViewActorOf(const CVeskModuleStatusBase* status) {
    if (status == nullptr) return -1;
    const std::int32_t kind = status->GetKind();
    if (kind >= 39 && kind <= 46) {
        const auto* weapon = static_cast<const CVeskModuleStatusWeaponCommon*>(status);
        if (CVeskDataBase* carrier = ResolveActorHandle(weapon->m_owner)) return carrier->GetStatusModule()->GetId();
    }
    return status->GetId();
}

} // namespace

void CVeskModuleModelBase::UpdateViewFlags(CVeskModulePositionBase* position) {
    std::uint32_t& f = m_actorFlags;
    if ((f & Common::kActorHoldEnd) != 0) f &= ~(Common::kActorViewHold | Common::kActorHoldEnd);
    if ((f & Common::kActorViewDecided) != 0) return;
    const Vector4 point = position != nullptr ? position->GetPosition() : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    const float size = GetViewTestSize();
    const IActionWorld& world = GetActionWorld();
    const std::int32_t actor = ViewActorOf(m_status);
    // The hide answers are the frame's own: a model hidden once shows again when the
    // view stops hiding it.
    f &= ~(HiddenBit(0) | HiddenBit(1));
    bool culled[2] = {false, false};
    for (std::uint32_t v = 0; v < 2; ++v) {
        // What the cull test passes is kept: near models always, farther ones until the
        // actor update's range rule joins.
        culled[v] = world.IsCulledByView(v, point, size, actor);
        if (world.IsHiddenByView(v, point, size, actor)) f |= HiddenBit(v);
        // An actor between the camera and what it looks at fades out of the way.
        float& fade = m_cameraFade[v];
        const float step = GetFrameStepAsFloat() / kCameraFadeFrames;
        switch (world.GetViewFadeRequest(v, point, size, actor)) {
        case 0: fade = fade - step > 0.0f ? fade - step : 0.0f; break;
        case 1: fade = fade + step < 1.0f ? fade + step : 1.0f; break;
        case 3: fade = 0.0f; break;
        default: break;
        }
    }
    if (m_viewHold[1] > 0.0f) {
        m_viewHold[1] -= GetFrameStepAsFloat();
        if (m_viewHold[1] <= 0.0f) {
            m_viewHold[0] = m_viewHold[1] = 0.0f;
            f &= ~Common::kActorViewHold;
        }
    }
    if ((f & Common::kActorViewHold) != 0) {
        culled[0] = culled[1] = true;
        if (m_viewHold[1] <= 0.0f) m_viewHold[0] = m_viewHold[1] = kViewHoldFrames;
    }
    f &= ~Common::kActorCulledBoth;
    if (culled[0]) f |= CulledBit(0);
    if (culled[1]) f |= CulledBit(1);
    f |= Common::kActorViewDecided;
}

bool CVeskModuleModelBase::CanDrawInView(std::uint32_t view) const {
    return (m_actorFlags & (Common::kActorRemovedModel | CulledBit(view) | Common::kActorNotDrawn | HiddenBit(view))) == 0;
}

bool CVeskModuleModelCommon::IsShadowCaster(std::uint32_t view) const {
    const std::int32_t kind = KindOf(m_status);
    if ((kind >= 20 && kind <= 21) || (kind >= 34 && kind <= 38)) return false;
    if ((m_actorFlags & (kActorNotDrawn | HiddenBit(view))) != 0) return false;
    if (GetLayerWeight(view) == 0.0f) return false;
    if (m_modelSource == 0 && kind >= 25 && kind <= 33) return kind < 28 || kind > 30;
    if (m_modelSource == 4) return false;
    return (m_actorFlags & kActorRemovedModel) == 0 && (m_actorFlags & kActorCulledBoth) != kActorCulledBoth &&
           (m_actorFlags & kActorBit7) == 0;
}

void CVeskModuleModelCommon::UpdateStencilBits() {
    // The model's textures are bound with the draw coordinator; the first use is marked.
    m_modelFlags |= kFlagCreatedOnDraw;
    // No outline index reaches the model yet: the bits above 3 stay clear.
    SetStencilBits(IsVisible() ? 3 : 2);
}

bool CVeskModuleModelCommon::BeginDrawEntry(std::uint32_t view, SDrawEntry* entry) {
    const float weight = GetLayerWeight(view);
    CVeskMainModelObject* object = GetMainModelObject();
    if (!(weight > kDrawnWeight) || object == nullptr) return false;
    UpdateStencilBits();
    entry->object = object;
    entry->transparent = weight < 1.0f;
    entry->colour = m_viewColours[view & 1];
    return true;
}

bool CVeskModuleModelCommon::AddToDrawList(std::uint32_t view, SDrawEntry* entry) {
    view &= 1;
    if (!BeginDrawEntry(view, entry)) return false;
    entry->shadingClass = IsFar() && (m_modelFlags & kFlagRimColour) == 0 ? 1 : 0;
    entry->layer = m_distanceLevels[view];
    entry->flag18 = false;
    return true;
}

bool CVeskModuleModelCommon::AddToShadowList(std::uint32_t view, SDrawEntry* entry) {
    if (!BeginDrawEntry(view, entry)) return false;
    entry->shadingClass = 0;
    entry->layer = 0;
    entry->flag18 = (m_modelFlags & kFlag18) != 0;
    return true;
}

void CVeskModuleModelCommon::UpdateViewDistances(CVeskModulePositionBase* position) {
    if (m_parent != nullptr || position == nullptr) return;
    const Vector4 p = position->GetPosition();
    float d[2] = {kNoViewDistance, kNoViewDistance};
    for (std::uint32_t v = 0; v < 2; ++v) {
        Vector4 camera;
        if (!GetActionWorld().GetViewCameraPosition(v, &camera)) continue;
        const float dx = p.x - camera.x, dy = p.y - camera.y, dz = p.z - camera.z;
        d[v] = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    SetCameraDistances(d[0], d[1]);
}

float CVeskModuleModelCommon::ViewWeight(std::uint32_t view) const {
    // The action module's colour of the view is white until actions keep one.
    float weight = 1.0f;
    const std::int32_t kind = KindOf(m_status);
    // Companions draw at 0.7 at most.
    if (kind >= 25 && kind <= 31) weight = 0.7f;
    if (m_cameraFade[view & 1] < weight) weight = m_cameraFade[view & 1];
    // A hidden actor keeps its model but draws nothing.
    if ((m_actorFlags & kActorHide) != 0 && (m_actorFlags & kActorHideKept) == 0) weight = 0.0f;
    return weight;
}

bool CVeskModuleModelCommon::ShowsInView(std::uint32_t view) const {
    return CanDrawInView(view) && ViewWeight(view) > kDrawnWeight;
}

void CVeskModuleModelCommon::UpdateLayerWeight(std::uint32_t view) {
    view &= 1;
    const std::int32_t kind = KindOf(m_status);
    const Vector4 colour{1.0f, 1.0f, 1.0f, ViewWeight(view)};
    m_viewColours[view] = colour;
    // Units not marked by state bit 37 draw with their colour as the material scaler.
    constexpr std::uint64_t kNoScalerState = std::uint64_t{1} << 37;
    CVeskActionSystem* system = GetActionSystem();
    if (system != nullptr && kind >= 0 && kind <= 23 && m_status != nullptr && !m_status->TestState(kNoScalerState)) {
        SetOcScalerIndex(system->m_drawCoordinator.AddMaterialScaler(colour));
    }
}

void CVeskModuleModelCommon::UpdateOcBlendIndex(std::uint32_t /*view*/) {
    if (!UsesOcShading()) return;
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) return;
    // The action module keeps no OC values yet: a white entry with both values 0.
    SetOcBlendIndex(system->m_drawCoordinator.AddOcBlend({1.0f, 1.0f, 1.0f, 1.0f}, 0.0f, 0.0f));
}

void CVeskModuleModelCommon::UpdateRimIndex(std::uint32_t /*view*/) {
    // No actor answers a rim colour index yet, so every model takes the reserved entry.
    m_modelFlags &= ~kFlagRimColour;
    SetRimIndex(0);
}

namespace {
// The actor's action module when the Rg and scar values of this model are registered:
// actors carry no view bits here, so the unit's army must have bit 1 of its second
// flag word set.
const CVeskModuleActionBase* ValueSource(const CVeskModuleStatusBase* status) {
    if (status == nullptr || status->GetActor() == nullptr) return nullptr;
    if (!IsUnitMarkedB(status->GetId())) return nullptr;
    return status->GetActor()->GetActionModule();
}
} // namespace

void CVeskModuleModelCommon::UpdateRgIndex(std::uint32_t /*view*/) {
    CVeskActionSystem* system = GetActionSystem();
    const CVeskModuleActionBase* action = ValueSource(m_status);
    // Without a value this frame the buffer's index must not name an entry of an older one.
    SetRgIndex(system != nullptr && action != nullptr ? system->m_drawCoordinator.AddRg(action->GetValue43())
                                                      : CVeskMainModelObject::kNoIndex);
}

void CVeskModuleModelCommon::UpdateScarBlendIndex(std::uint32_t /*view*/) {
    CVeskActionSystem* system = GetActionSystem();
    const CVeskModuleActionBase* action = ValueSource(m_status);
    SetScarBlendIndex(system != nullptr && action != nullptr
                          ? system->m_drawCoordinator.AddScarBlend(action->GetValue44())
                          : CVeskMainModelObject::kNoIndex);
}

void CVeskModuleModelCommon::DetachEffects() {
    if (TestStateFlags(actionflags::kStageWorldInactive)) return;
    if (IActionEffects* effects = GetActionEffects()) effects->ReleaseOwner(this);
}

std::uint32_t CVeskModuleModelCommon::GetDrawObjects(CVeskMainModelObject** out) const {
    CVeskMainModelObject* object = GetMainModelObject();
    if (object == nullptr) return 0;
    out[0] = object;
    return 1;
}

void CVeskModuleModelCommon::SetStencilBits(std::uint8_t bits) {
    ForEachDrawObject(*this, [bits](CVeskMainModelObject* o) { o->SetStencilBits(bits); });
}
void CVeskModuleModelCommon::SetOcBlendIndex(std::uint8_t index) {
    ForEachDrawObject(*this, [index](CVeskMainModelObject* o) { o->SetOcBlendIndex(index); });
}
void CVeskModuleModelCommon::SetOcScalerIndex(std::uint8_t index) {
    ForEachDrawObject(*this, [index](CVeskMainModelObject* o) { o->SetOcScalerIndex(index); });
}
void CVeskModuleModelCommon::SetRimIndex(std::uint8_t index) {
    ForEachDrawObject(*this, [index](CVeskMainModelObject* o) { o->SetRimIndex(index); });
}
void CVeskModuleModelCommon::SetRgIndex(std::uint8_t index) {
    ForEachDrawObject(*this, [index](CVeskMainModelObject* o) { o->SetRgIndex(index); });
}
void CVeskModuleModelCommon::SetScarBlendIndex(std::uint8_t index) {
    ForEachDrawObject(*this, [index](CVeskMainModelObject* o) { o->SetScarBlendIndex(index); });
}

bool CVeskModuleModelBase::IsJointHidden(std::uint32_t joint) const {
    const CVeskDataBase* actor = m_status != nullptr ? m_status->GetActor() : nullptr;
    const CVeskModuleActionBase* action = actor != nullptr ? actor->GetActionModule() : nullptr;
    if (action == nullptr) return false;
    return action->GetScaleVector(joint).w < 1.0f || action->GetValue43() > 0.5f;
}

bool CVeskModuleModelCommon::IsMobModel() const {
    const std::int32_t kind = KindOf(m_status);
    return kind >= 36 && kind <= 38;
}

bool CVeskModuleModelCommon::IsCursorModel() const { return KindOf(m_status) == 78; }

// Units only (kinds up to 23): the attribute byte of the body-model record their
// costume names; no record, no attribute.
bool CVeskModuleModelCommon::HasBodyModelAttribute() const {
    const std::int32_t kind = KindOf(m_status);
    if (kind < 0 || kind > 23 || m_status->GetId() < 0) return false;
    const IActionWorld& world = GetActionWorld();
    CUnitKey key;
    if (!world.GetUnitKeyOfUnit(static_cast<std::uint32_t>(m_status->GetId()), &key)) return false;
    const CAllBodyModelResourceData* table = CAllBodyModelResourceData::GetInstance();
    const CBodyModelResourceData* record = table != nullptr ? table->GetById(world.GetCostumeValue(key)) : nullptr;
    return record != nullptr && (record->attributes & 4u) != 0;
}

// The earlier axis wins a tie, which gives the same half extent.
float CVeskModuleModelCommon::GetModelRadius() const {
    if (m_modelData == nullptr) return 0.0f;
    const Vector4& lo = m_modelData->m_boxMin;
    const Vector4& hi = m_modelData->m_boxMax;
    float largest = std::fabs(hi.x - lo.x);
    largest = std::fmax(largest, std::fabs(hi.y - lo.y));
    largest = std::fmax(largest, std::fabs(hi.z - lo.z));
    return largest * 0.5f;
}

float CVeskModuleModelCommon::GetFacingAngle() const {
    CVeskDataBase* actor = m_status != nullptr ? m_status->GetActor() : nullptr;
    const CVeskModulePositionBase* position = actor != nullptr ? actor->GetPositionModule() : nullptr;
    return position != nullptr ? position->GetRotation().y : CVeskModuleModelBase::GetFacingAngle();
}
