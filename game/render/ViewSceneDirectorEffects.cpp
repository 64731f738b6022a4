// The director's reading of a motion's own screen effects: the reserved blur ids of its
// effect list set view 0's spot blur, the reserved shake ids shake view 0's camera.
#include "game/render/ViewSceneDirector.h"

#include "game/action/actions/ActionModuleBase.h"
#include "game/action/core/DataBase.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/AttackRecordView.h"
#include "game/action/PackedTransforms.h"
#include "game/action/effect/EffectModules.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/main/EffectResourceIndex.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathVector.h"
#include "game/render/CameraManager.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "game/render/ViewSceneDirectorSource.h"

#include <cmath>

namespace {

// Marks a table row whose id is no blur; BlurRowOf turns such a row into a null result.
constexpr std::uint32_t kNoBlurSlot = 0xFFFFFFFFu;
// Frames over which a blur weight climbs from 0 to 1. PlayTargetBlur uses the same length for its
// fall at the end of the window.
constexpr float kBlurFadeInFrames = 6.0f;
constexpr std::uint32_t kFirstShakeId = 774;
constexpr std::uint32_t kLastShakeId = 776;

// The blurs a motion may name, by effect id 770..778: the screen slot that places it,
// the blur-weight texture and the two velocity scales. 774..776 are shakes.
struct SMotionBlurRow {
    // Slots 0 and 1 stand on a joint of the source's body; slots 2, 3 and 4 are screen spots that
    // PlayEffectBlur computes from the time alone.
    std::uint32_t slot;
    std::int32_t mode;
    float scaleA, scaleB;
};
// The row index is the id minus 770, so the rows must stay in id order and match the range test in
// BlurRowOf: id 777 reads row 7, which holds slot 4.
constexpr SMotionBlurRow kMotionBlurs[9] = {
    {0, 0, 1.0f, 1.0f},           {1, 1, 1.0f, 1.0f},           {2, 2, 0.0f, 1.0f},
    {3, 3, 3.0f, 0.0f},           {kNoBlurSlot, 0, 0.0f, 0.0f}, {kNoBlurSlot, 0, 0.0f, 0.0f},
    {kNoBlurSlot, 0, 0.0f, 0.0f}, {4, 2, 0.0f, 1.0f},           {0, 0, 1.5f, 1.5f},
};

// Reads two bytes with the low one first, so the pointer needs no alignment: bytes 0x2C, 0x01 give
// 300.
std::uint32_t U16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8; }

// The event's effect id (its category byte and number), or none for a negative number.
std::uint32_t EventEffectId(const std::uint8_t* event) {
    // The cast to a signed 16-bit value is what makes the "none" test work: stored 0xFFFF becomes
    // -1 instead of 65535.
    const std::int16_t number = static_cast<std::int16_t>(U16(event + 14));
    return number < 0 ? kEffectResourceNone : ToEffectResourceIndex(event[31], static_cast<std::uint32_t>(number));
}

// Null covers both an id outside 770..778 and the shake ids inside it, so a caller needs just one
// test.
const SMotionBlurRow* BlurRowOf(std::uint32_t id) {
    if (id < 770 || id > 778) return nullptr;
    const SMotionBlurRow& row = kMotionBlurs[id - 770];
    return row.slot == kNoBlurSlot ? nullptr : &row;
}

// A NaN fails both comparisons and comes back unchanged; the blur code rejects it afterwards with
// !(w > 0).
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

constexpr float kScreenWidth = 1920.0f;
constexpr float kScreenHeight = 1080.0f;

// A world point on view 0's 1920 x 1080 screen; false without a view, behind the eye
// (w at or below 0) or off the screen.
bool ToViewZeroScreen(const Vector4& world, Vector4* screen) {
    const CViewManager* views = CViewManager::Get();
    const CView* view = views != nullptr ? views->GetView(0) : nullptr;
    if (view == nullptr) return false;
    // The incoming w is ignored and replaced by 1, so the input is treated as a point whatever its
    // fourth component holds.
    const Vector4 p{world.x, world.y, world.z, 1.0f};
    Vector4 h;
    Vector4Transform(&h, &view->m_worldToScreen, &p);
    // Written as a negated comparison so that a NaN w is refused too, and the division below never
    // sees 0.
    if (!(h.w > 0.0f)) return false;
    *screen = Vector4{h.x / h.w, h.y / h.w, h.z / h.w, 1.0f};
    // The edges count as on the screen. The output has already been written when this test fails,
    // so a caller must go by the result and not by the output.
    return screen->x >= 0.0f && screen->x <= kScreenWidth && screen->y >= 0.0f && screen->y <= kScreenHeight;
}

// Where a blur on a joint stands: the entry's own placement on the joint of the
// source's body, on view 0's screen.
bool JointBlurSpot(const CVeskModuleStatusBase* source, const std::uint8_t* entry, Vector4* screen) {
    // The source must not be null here. Without an actor, a model or the joint named by byte 28,
    // the entry's placement is used alone, as if it were already in world space.
    CVeskDataBase* actor = source->GetActor();
    const CVeskModuleModelBase* model = actor != nullptr ? actor->GetModelModule() : nullptr;
    Matrix44 placement;
    BuildMatrixFromPackedTransform(entry, &placement, false);
    const Matrix44* joint = model != nullptr ? model->GetJointMatrix(entry[28]) : nullptr;
    if (joint != nullptr) Matrix44Product(&placement, &placement, joint);
    // Row 3 of the matrix holds the translation, which is the point to project.
    return ToViewZeroScreen(Vector4{placement.m[3][0], placement.m[3][1], placement.m[3][2], 1.0f}, screen);
}

// True implies that both the source and its actor exist; PlayEffectShake relies on this when it
// uses them without another test.
bool ReadSourceEffects(const CVeskModuleStatusBase* source, SEffectEventList* list) {
    const CVeskDataBase* actor = source != nullptr ? source->GetActor() : nullptr;
    return actor != nullptr && ReadEffectEvents(actor->GetActionModule(), list);
}

} // namespace

// Places and weights view 0's blur from the first blur entry in the list. Sources that are not
// player controlled, or whose unit has no valid army slot, are ignored.
void CViewSceneDirector::PlayEffectBlur(const CVeskModuleStatusBase* source) {
    if (source == nullptr || !director_source::IsPlayerControlled(source)) return;
    const std::int32_t unit = source->GetId();
    // The negative test comes before the cast, and the id range before the slot lookup, so the
    // world is asked about valid unit ids only.
    if (unit < 0 || static_cast<std::uint32_t>(unit) >= kUnitIds ||
        GetActionWorld().GetArmySlotOfUnit(static_cast<std::uint32_t>(unit)) >= kUnitSlots)
        return;
    SEffectEventList list;
    if (!ReadSourceEffects(source, &list)) return;
    const std::uint8_t* entry = nullptr;
    const SMotionBlurRow* row = nullptr;
    // The loop stops at the first entry that names a blur, which leaves entry and row as a
    // matching pair; later blurs in the list are ignored.
    for (std::uint32_t i = 0; i < list.count && row == nullptr; ++i) {
        entry = list.Event(i);
        if (entry != nullptr) row = BlurRowOf(EventEffectId(entry));
    }
    if (row == nullptr) return;
    ViewState& v = m_views[0];
    const float t = list.clock;
    // The entry holds its start frame at byte 22, its end frame at byte 24 and a signed fade-out
    // length at byte 26.
    const float s = static_cast<float>(U16(entry + 22));
    const float e = static_cast<float>(U16(entry + 24));
    const float f = static_cast<float>(static_cast<std::int8_t>(entry[26]));
    // Up to and including the start frame the view's present weight is the base value, unless the
    // end rules below replace it.
    float w = v.blurWeight;
    // With a start of 10, frame 13 gives 3 / 6 = 0.5. Values above 1 are cut by the clamp further
    // down.
    if (t > s) w = (t - s) / kBlurFadeInFrames;
    // A fade-out of 0 or less is none: the blur ends at its end frame (no 0 / 0).
    if (f > 0.0f && t > e - f) w = (e - t) / f;
    else if (f <= 0.0f && t >= e) w = 0.0f;
    w = Clamp01(w);
    // At weight 0 the view's blur fields are left as they were, and the frame is not counted.
    if (!(w > 0.0f)) return;
    const float k6 = Clamp01((t - s) / 6.0f);
    float x = 960.0f, y = 540.0f;
    switch (row->slot) {
    // The spot climbs from y 650 to y 100 in six frames; halfway, at three frames, it is at 375.
    case 2: y = 100.0f + (650.0f - 100.0f) * (1.0f - k6); break;
    // One swing takes 30 frames around the screen centre, between y 240 and y 840.
    case 3: y = 540.0f + 300.0f * std::sin((t - s) * 6.2831855f / 30.0f); break;
    // The spot sinks from 650 to 1230 in 15 frames and so ends below the 1080 edge. The fixed
    // slots skip the on-screen test, which makes this possible.
    case 4: y = 650.0f + (1230.0f - 650.0f) * Clamp01((t - s) / 15.0f); break;
    default: {
        Vector4 spot;
        if (!JointBlurSpot(source, entry, &spot)) {
            // A joint that cannot be seen switches the blur off at once, without a fade.
            v.blurWeight = 0.0f;
            return;
        }
        x = spot.x, y = spot.y;
        break;
    }
    }
    v.blurWeight = w;
    v.blurMode = row->mode;
    v.blurSpot[0] = x;
    v.blurSpot[1] = y;
    v.blurSpot[2] = 0.0f;
    v.blurSpot[3] = 1.0f;
    v.blurScaleA = row->scaleA;
    v.blurScaleB = row->scaleB;
    ++m_figures.effectBlurFrames;
}

// Unlike the blur, this has no player test, and several shake entries may fire in one step.
void CViewSceneDirector::PlayEffectShake(const CVeskModuleStatusBase* source) {
    SEffectEventList list;
    if (!ReadSourceEffects(source, &list)) return;
    CCameraManager* cameras = CCameraManager::Get();
    const CVeskDataBase* actor = source->GetActor();
    const CVeskModulePositionBase* position = actor->GetPositionModule();
    // Without a position module the shake is centred on the world origin.
    const Vector4 at = position != nullptr ? position->GetPosition() : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    const float t = list.clock;
    const float d = list.step;
    for (std::uint32_t i = 0; i < list.count; ++i) {
        const std::uint8_t* entry = list.Event(i);
        if (entry == nullptr) continue;
        const std::uint32_t id = EventEffectId(entry);
        if (id < kFirstShakeId || id > kLastShakeId) continue;
        const float s = static_cast<float>(U16(entry + 22));
        // The half-open window lets a start frame fire once while the clock advances by the step:
        // with step 1 and start 10, clock 9.5 fires and clock 10.5 does not. A step of 0 fires
        // nothing.
        if (!(t <= s && s < t + d)) continue;
        // The shake number is the offset in the id range, so id 775 asks for shake 1.
        if (cameras != nullptr) cameras->Shake(0, static_cast<std::int32_t>(id - kFirstShakeId), at, 0.0f, 1);
        ++m_figures.effectShakes;
    }
}

void CViewSceneDirector::PlayTargetBlur(const CVeskModuleStatusBase* source) {
    ViewState& v = m_views[0];
    // A blur already on the view has priority, so an effect blur drained earlier in the same step
    // is not overwritten.
    if (v.blurWeight > 0.0f || source == nullptr) return;
    const CVeskDataBase* actor = source->GetActor();
    const CVeskModuleActionBase* action = actor != nullptr ? actor->GetActionModule() : nullptr;
    const SAttackRecordView* record = action != nullptr ? action->GetAttackRecord() : nullptr;
    if (record == nullptr) return;
    const float t = action->GetActionTime();
    const float s = static_cast<float>(record->directorWindow[0]);
    const float e = static_cast<float>(record->directorWindow[1]);
    float w = 0.0f;
    if (t > s) w = (t - s) / kBlurFadeInFrames;
    // The fall wins where it overlaps the rise: for a window of 10 to 14, frame 11 gives 3 / 6 =
    // 0.5 and not 1 / 6.
    if (t > e - kBlurFadeInFrames) w = (e - t) / kBlurFadeInFrames;
    w = Clamp01(w);
    if (!(w > 0.0f)) return;
    Vector4 target, spot;
    // Without an aimed position the view is left untouched, whereas a target off the screen clears
    // the weight.
    if (!action->GetAimedPosition(&target)) return;
    if (!ToViewZeroScreen(target, &spot)) {
        v.blurWeight = 0.0f;
        return;
    }
    v.blurWeight = w;
    v.blurMode = 0;
    v.blurSpot[0] = spot.x;
    v.blurSpot[1] = spot.y;
    v.blurSpot[2] = spot.z;
    v.blurSpot[3] = 1.0f;
    v.blurScaleA = 1.0f;
    v.blurScaleB = 1.0f;
    ++m_figures.targetBlurFrames;
}
