#include "game/effect/ActionEffectLimits.h"

#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/render/ViewManager.h"
#include "game/stage/StageQueries.h"

#include <cmath>

namespace Effect {

namespace {

constexpr SActionEffectRateLimitSetting kRateDefaults[kActionEffectLimitCategories] = {
    {64, 60, 10000.0f}, {64, 60, 10000.0f}, {64, 60, 10000.0f}, {32, 60, 10000.0f}, {64, 20, 10000.0f},
    {64, 20, 10000.0f}, {32, 60, 10000.0f}, {8, 60, 10000.0f},  {100, 10, 10000.0f}, {64, 20, 10000.0f},
};

constexpr SActionEffectLiveLimitSetting kLiveDefaults[kActionEffectLimitCategories] = {
    {30, 2000.0f}, {20, 3000.0f}, {50, 3000.0f}, {10, 2000.0f}, {30, 2000.0f},
    {64, 2000.0f}, {64, 2000.0f}, {64, 2000.0f}, {64, 2000.0f}, {64, 2000.0f},
};

constexpr std::int32_t kActorIndexLimit = 316;
constexpr float kThinnedShapeHeight = 150.0f;
constexpr float kGroundProbeRaise = 100.0f;

class CGameAdmissionWorld final : public IActionEffectAdmissionWorld {
public:
    float DistanceToNearestCamera(const Vector4& position) const override {
        // No view yet (a scene being built): nothing is far.
        const CViewManager* views = CViewManager::Get();
        if (views == nullptr) return 0.0f;
        float nearest = -1.0f;
        for (std::uint32_t v = 0; v < CViewManager::kViews; ++v) {
            if (!CViewManager::IsViewEnabled(v)) continue;
            const CView* view = views->GetView(v);
            if (view == nullptr) continue;
            const float dx = position.x - view->eye.x, dy = position.y - view->eye.y, dz = position.z - view->eye.z;
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (nearest < 0.0f || d < nearest) nearest = d;
        }
        return nearest < 0.0f ? 0.0f : nearest;
    }
    bool IsOwnerOutsideParty(std::int32_t owner) const override {
        const CArmy* army = ArmyOf(owner);
        return army != nullptr && !army->IsPlayerControlled() && !army->IsPartyMember();
    }
    bool IsOwnerThinned(std::int32_t owner) const override {
        const CArmy* army = ArmyOf(owner);
        return army != nullptr && !army->IsPlayerControlled() && army->IsMonster() &&
               GetActorShapeHeight(owner) < kThinnedShapeHeight;
    }
    bool GetNodeMatrix(const void* attachObject, std::int32_t node, Matrix44* out) const override {
        const auto* model = static_cast<const CVeskModuleModelBase*>(attachObject);
        const Matrix44* joint = model != nullptr && node >= 0 ? model->GetJointMatrix(node) : nullptr;
        if (joint == nullptr) return false;
        *out = *joint;
        return true;
    }
    std::int32_t GetGroundKindUnder(std::int32_t owner, const Vector4& position) const override {
        // The ground found a metre above the position, as a unit standing there finds it;
        // a unit on flat ground hits no stage model, and the area's cell says the kind.
        std::int32_t kind = -1;
        (void)GetUnitGroundHeight(owner, position, nullptr, &kind, kGroundProbeRaise);
        return kind >= 0 ? kind : GetGroundKind(position, -1, false);
    }
    std::int32_t GetGroundEffectVariant(std::int32_t id, std::int32_t groundKind) const override {
        return GetActionWorld().MapGroundEffect(id, groundKind);
    }

private:
    static const CArmy* ArmyOf(std::int32_t owner) {
        return owner >= 0 && owner < kActorIndexLimit ? GetArmyOfUnit(static_cast<std::uint32_t>(owner)) : nullptr;
    }
};

const CGameAdmissionWorld g_gameWorld;

} // namespace

void SActionEffectRateLimit::Set(const SActionEffectRateLimitSetting& setting) {
    if (setting.capacity > kCounters) return;
    capacity = static_cast<std::uint16_t>(setting.capacity);
    holdFrames = setting.holdFrames;
    maxDistance = setting.maxDistance;
}

void SActionEffectRateLimit::Tick(std::uint32_t frameStep) {
    // Run down by the frame's sixtieths: a hold of 60 ends after a second at any rate.
    for (std::uint32_t i = 0; i < capacity; ++i) {
        const std::uint32_t c = holdCounters[i];
        holdCounters[i] = static_cast<std::uint8_t>(c - (c < frameStep ? c : frameStep));
    }
}

bool SActionEffectRateLimit::TryTake(float distance) {
    if (distance > maxDistance) return false;
    for (std::uint32_t i = 0; i < capacity; ++i) {
        if (holdCounters[i] != 0) continue;
        holdCounters[i] = static_cast<std::uint8_t>(holdFrames & 0xFFu);
        return true;
    }
    return false;
}

void SActionEffectLiveLimit::Set(const SActionEffectLiveLimitSetting& setting) {
    maxLive = static_cast<std::uint16_t>(setting.maxLive);
    maxDistance = setting.maxDistance;
}

bool SActionEffectLiveLimit::TryAdd() {
    if (!HasRoom()) return false;
    ++liveCount;
    return true;
}

bool SActionEffectLiveLimit::Release() {
    if (liveCount == 0) return false;
    --liveCount;
    return true;
}

const SActionEffectRateLimitSetting& GetDefaultRateLimit(std::uint32_t category) {
    return kRateDefaults[category < kActionEffectLimitCategories ? category : 0];
}

const SActionEffectLiveLimitSetting& GetDefaultLiveLimit(std::uint32_t category) {
    return kLiveDefaults[category < kActionEffectLimitCategories ? category : 0];
}

std::int32_t GetActionEffectRateCategory(std::uint32_t id) {
    if (id >= 1940 && id <= 2059) return 0;
    if (id >= 2060 && id <= 2179) return 1;
    if (id >= 2300 && id <= 2419) return 2;
    switch (id) {
    case 124: case 144: case 145: return 3;
    case 1: case 9: return 4;
    case 0: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 25: case 27: case 28: return 5;
    case 742: case 743: return 6;
    case 744: return 7;
    case 746: return 8;
    case 2437: return 9;
    default: return -1;
    }
}

std::int32_t GetActionEffectLiveCategory(std::uint32_t id, bool ownerOutsideParty) {
    if (ownerOutsideParty) {
        switch (id) {
        case 127: return 0;
        case 128: return 1;
        case 129: return 2;
        case 151: return 3;
        case 152: return 4;
        case 1816: return 7;
        case 1812: return 8;
        case 143: return 9;
        default: break;
        }
    }
    if (id == 310) return 6;
    if (id == 2436) return 5;
    return -1;
}

const IActionEffectAdmissionWorld* GetGameAdmissionWorld() { return &g_gameWorld; }

} // namespace Effect
