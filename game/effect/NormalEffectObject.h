#pragma once
// One effect the game plays: an instance of one effect id bound to the engine effect
// built from that id's data. The effect system owns every instance (it makes, lists,
// steps and destroys them); the rest of the game names one by its handle, a cell of
// the system's handle table that reads "none" once the instance is gone.
//
// The per-frame step throttles by rate mode and a frame counter that starts at a
// random phase, so that many throttled effects do not all advance on the same frame.
#include "engine/effect/element/ParameterRecords.h"
#include "engine/math/MathTypes.h"
#include "game/action/effect/ActionEffects.h"

#include <cstdint>

class CVeskModuleModelBase;

namespace fzgl {
class CDX11EffectDisplayList;
class CEffectChannel;
class CEffectData;
class CEffectObject;
class CEffectSystem;
class CResource;
} // namespace fzgl

namespace Effect {

class CEffFixedSizeAllocator;
class CEffectOperateManager;
class CEffectSystem;

// A recolouring and resizing of an effect's emitters: the factors and value, each part
// applied only when its switch is on.
struct SColourOverride {
    float red = 1.0f, green = 1.0f, blue = 1.0f, alpha = 1.0f, size = 1.0f;
    std::int32_t value = 0;
    std::uint8_t applyColour = 0, applyAlpha = 0, applySize = 0, applyValue = 0;
};

// The context the colour override visitor is called with: the override and the size
// base values of the records it met (sizes are set from them, so overrides never
// compound).
struct SColourOverrideWalk {
    static constexpr std::uint32_t kSizeRecords = 32;
    struct SSizeBase {
        const std::uint8_t* record;
        float base[3];
    };
    const SColourOverride* record = nullptr;
    SSizeBase* bases = nullptr;
    std::uint32_t* baseCount = nullptr;
};
// Colour factors onto the kind's byte colour (each factor x 255, its low 8 bits) or the
// float channels, sizes = factor x base value, the integer value replaced.
void ApplyColourOverride(std::uint8_t* record, std::uint8_t* valueBlock, void* context);

// The effects are authored in metres and the battle's world is in centimetres: their
// placements are scaled by this on the way to the engine.
inline constexpr float kEffectWorldScale = 0.01f;

class CNormalEffectObject {
public:
    // State flag bits.
    static constexpr std::uint8_t kPlaying = 1, kStopping = 2, kDetachWhenFinished = 4, kSkipNextDraw = 8,
                                  kChannelBusy = 0x10, kStepped = 0x20, kHoldPlacement = 0x40;

    CNormalEffectObject() { Reset(); }
    virtual ~CNormalEffectObject() { Reset(); }
    CNormalEffectObject(const CNormalEffectObject&) = delete;
    CNormalEffectObject& operator=(const CNormalEffectObject&) = delete;

    void Reset();
    // Binds to a new engine effect: ids of the general range build in `general`, every
    // other id in a slot of its own (given back when the build fails). False for an id
    // above 2859, no data, no free slot or a failed build. `attributeByte1` is byte 1 of
    // the id's attribute word: 2, 3 or 4 with an engine effect that is a second-pass
    // candidate sets the group flag (drawn in group 2).
    bool Create(std::uint32_t id, const fzgl::CEffectData* data, fzgl::CResource* shared,
                fzgl::CEffectSystem* engine, CEffFixedSizeAllocator* slots, std::uint8_t attributeByte1 = 0);
    // The engine effect is one the half-resolution pass may draw.
    bool IsSecondPassCandidate() const;
    // Drops the shared resource and the instance's reference on its engine effect.
    bool ReleaseEngineEffect();
    // Before destruction: stopped at once (never while channel busy), flags cleared.
    void StopAndReset();
    // After the battle end's stop: no state or placement flags, no channel, no release
    // countdown, every element reset.
    void ClearAfterStop();
    // `steps` advances of dt (plus the time carry) when the throttle lets it advance.
    bool Step(float dt, std::uint32_t steps);
    // The same step with the engine effect's advances queued on `channel` (null: here).
    bool Step(float dt, std::uint32_t steps, fzgl::CEffectChannel* channel);
    // Registers the engine effect into the list when this pass draws it; false when not.
    bool RegisterDraw(fzgl::CDX11EffectDisplayList* list, std::int32_t pass);
    // Whether this pass draws the instance (a skipped draw is used up by asking).
    bool TakeDrawTurn(std::int32_t pass);

    // The operations. Each applies at once, or waits in one of the system's operation
    // queues when touching the engine effect now is not safe: channel busy, the first
    // queue; the battle frame outside the system's update, the second (replayed by the
    // update step, which calls the same operation again). A queue that refuses loses
    // the operation.
    void Play(const Matrix44& placement, float scale, std::uint8_t flags);
    void Stop(bool soft);
    void PlayTowards(const Matrix44& start, const Matrix44* target, std::int32_t value, std::uint8_t flags);
    void PlayAttached(const CVeskModuleModelBase* owner, std::uint16_t node, float scale, std::uint8_t flags);
    void PlayAttachedAt(const CVeskModuleModelBase* owner, std::uint16_t node, const Matrix44& local, float scale,
                        std::uint8_t flags);
    void StopAttached(bool soft);
    // Unattached, also the placement matrix; attached, the matrix is taken in the
    // node's frame.
    void SetMatrix(const Matrix44& matrix);
    void SetScale(float scale);
    void SetColour(const Vector4& colour);
    void SetAlpha(float alpha);
    void SetParameter6(float value);
    void SetParameter7(float value);
    void StartEmitters();
    // In sixtieths of a second, as the replay's time carry reads it.
    void AdvanceBy(float frames);
    void SetParameter0(float value);
    // Never queued: nothing at all while channel busy.
    void SetParameter4(float value);
    void SetParameter0Now(float value);
    void SetParameter5(float value);
    // Keeps a copy of the override and walks every parameter record with it (groups only:
    // the group records alone). Never queued; while the walk would race the channels
    // (channel busy or the battle frame running outside the update) it waits and is
    // applied first thing in the instance's next step.
    void SetColourOverride(const SColourOverride& record, bool groupsOnly);
    bool IsColourOverridePending() const { return m_overridePending != 0; }
    const SColourOverride& GetColourOverride() const { return m_colourOverride; }
    // Every record of every effect of every element: plain ones unless groups only,
    // groups (after their contents) only when groups only.
    void VisitParameters(fzgl::ParameterRecordVisitor visitor, void* context, bool groupsOnly);
    // Inside a group: nested groups (after their contents) always, plain records
    // unless groups only.
    void VisitGroup(std::uint8_t* group, fzgl::ParameterRecordVisitor visitor, void* context, bool groupsOnly, std::uint32_t depth = 0);
    // Sub-record s of group record r of effect f of element e; one level deeper, sub-record
    // s2 of the group sub-record s1. Nothing while channel busy or off a group path.
    void VisitParameterRecordAt(std::uint32_t r, std::uint32_t e, std::uint32_t f, std::uint32_t s,
                                fzgl::ParameterRecordVisitor visitor, void* context);
    void VisitNestedParameterRecordAt(std::uint32_t r, std::uint32_t s1, std::uint32_t e, std::uint32_t f,
                                      std::uint32_t s2, fzgl::ParameterRecordVisitor visitor, void* context);
    // The placement a play puts the elements at: the matrix, snapped to the ground (and
    // tilted to its slope) by placement bits 0 and 1. Nothing while channel busy.
    bool ComputePlacement(const Matrix44& in, Matrix44* out) const;

    void SetSystem(CEffectSystem* system) { m_system = system; }
    bool IsAttached() const { return m_attachOwner != nullptr; }
    const CVeskModuleModelBase* GetAttachOwner() const { return m_attachOwner; }
    std::uint16_t GetAttachNode() const { return m_attachNode; }
    const Matrix44& GetPlacementMatrix() const { return m_placement; }
    const Matrix44& GetElementMatrix() const { return m_elementMatrix; }
    std::uint8_t GetPlacementFlags() const { return m_placementFlags; }
    // Attached: the owner's node matrix into the placement matrix (false when the owner
    // has no such node), and the elements put at element matrix x node.
    bool RefreshAttachment();

    std::int32_t GetEffectId() const { return m_effectId; }
    void SetEffectId(std::int32_t id) { m_effectId = id; }
    // The handle's cell in the system's table (null before the instance is numbered).
    EffectHandle* GetHandlePointer() const { return m_handle; }
    EffectHandle GetHandle() const { return m_handle != nullptr ? *m_handle : EffectHandle{0xFFFF, 0xFFFF}; }
    void SetHandleCell(EffectHandle* cell) { m_handle = cell; }
    void ClearHandle();
    std::uint16_t GetNumber() const { return m_handle != nullptr ? m_handle->instance : 0xFFFF; }
    fzgl::CEffectObject* GetEngineEffect() const { return m_engine; }
    bool HasEngineEffect() const { return m_engine != nullptr; }

    bool TestFlag(std::uint32_t bit) const { return bit < 8 && (m_state >> bit & 1u) != 0; }
    void SetFlag(std::uint32_t bit, bool on);
    void ClearFlags() { m_state = 0; }
    void SetPlaying(bool on) { SetFlag(0, on); }
    bool IsPlaying() const { return m_engine != nullptr && (m_state & kPlaying) != 0; }
    bool IsStopping() const { return (m_state & kStopping) != 0; }
    bool WasStepped() const { return m_engine != nullptr && (m_state & kStepped) != 0; }
    void SetStepped(bool on) { SetFlag(5, on); }
    bool IsChannelBusy() const { return (m_state & kChannelBusy) != 0; }
    void SetChannelBusy(bool on) { SetFlag(4, on); }
    // Mode 0 draws only in pass 0, mode 1 only in pass 1, any other in every pass.
    void SetPassMode(std::int32_t mode);
    std::int32_t GetPassMode() const;
    void SetRateMode(std::int32_t mode) { m_rateMode = mode; }
    std::int32_t GetRateMode() const { return m_rateMode; }
    void SetThrottle(bool on) { m_throttle = on ? 1 : 0; }
    void SetFrameCounter(std::uint8_t counter) { m_frameCounter = counter; }
    std::uint8_t GetFrameCounter() const { return m_frameCounter; }
    void SetTimeCarry(float frames) { m_timeCarry = frames * (1.0f / 60.0f); }
    void StartReleaseCountdown() { m_releaseCountdown = 3; }
    std::int16_t TickReleaseCountdown();
    bool IsReleasing() const { return m_releaseCountdown != -1; }
    bool CanRelease() const;
    bool IsAnyElementAlive() const;
    std::uint32_t GetDrawGroup() const;
    bool IsSurfaceFollowId() const;

    // Links of the system's lists: kind 0 next pending, 1 next of the same id.
    CNormalEffectObject* GetLink(std::uint32_t kind) const;
    void SetLink(std::uint32_t kind, CNormalEffectObject* next);
    // The next-of-id link itself, for unlinking from the middle of a list.
    CNormalEffectObject** NextOfIdSlot() { return &m_nextOfId; }
    // The system's list of attached instances (listed exactly while attached).
    CNormalEffectObject* GetNextAttached() const { return m_nextAttached; }
    void SetNextAttached(CNormalEffectObject* next) { m_nextAttached = next; }
    CNormalEffectObject* GetPreviousAttached() const { return m_previousAttached; }
    void SetPreviousAttached(CNormalEffectObject* previous) { m_previousAttached = previous; }

private:
    // The queue an operation waits in now, or null when it applies at once.
    CEffectOperateManager* RouteQueue() const;
    void PutElements();
    void DropAttachment();
    void StopNow();
    bool CanWalkParametersNow() const;
    void ApplyColourOverrideNow();
    void ForgetColourOverride();

    std::int32_t m_effectId;
    EffectHandle* m_handle = nullptr;
    std::uint8_t m_state;
    std::uint8_t m_placementFlags;
    std::uint16_t m_attachNode;
    std::int16_t m_releaseCountdown;
    fzgl::CEffectObject* m_engine;
    CNormalEffectObject* m_nextAttached = nullptr;
    CNormalEffectObject* m_previousAttached = nullptr;
    CNormalEffectObject* m_nextPending;
    CNormalEffectObject* m_nextOfId;
    float m_timeCarry;
    std::int32_t m_rateMode;
    std::uint8_t m_throttle;
    std::uint8_t m_groupFlag;
    std::uint8_t m_frameCounter;
    CEffectSystem* m_system = nullptr;
    const CVeskModuleModelBase* m_attachOwner = nullptr;
    Matrix44 m_placement{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    Matrix44 m_elementMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    SColourOverride m_colourOverride;
    std::uint8_t m_overridePending = 0;
    std::uint8_t m_overrideGroupsOnly = 0;
    std::uint32_t m_sizeBaseCount = 0;
    SColourOverrideWalk::SSizeBase m_sizeBases[SColourOverrideWalk::kSizeRecords] = {};
};

} // namespace Effect
