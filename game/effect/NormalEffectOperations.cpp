// The operations game code and the managers apply to an effect instance, each applied
// at once or queued (see CNormalEffectObject).
#include "engine/effect/data/EffectObject.h"
#include "engine/math/MathMatrix.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/effect/EffectOperateManager.h"
#include "game/effect/EffectSystem.h"
#include "game/effect/GroundPlacement.h"
#include "game/effect/NormalEffectObject.h"

#include <cmath>

namespace Effect {

namespace {

// The local matrix PlayAttached passes on, so the effect stands exactly at the node.
constexpr Matrix44 kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// The engine's elements live in metres.
Matrix44 ToEngine(const Matrix44& world) {
    // Row 3 holds the translation and is the one row scaled: a position of 250 becomes 2.5, while
    // the rows that carry rotation and scale pass through unchanged.
    Matrix44 m = world;
    for (std::uint32_t i = 0; i < 3; ++i) m.m[3][i] *= kEffectWorldScale;
    return m;
}

} // namespace

// Channel busy is tested before deferring, so an instance that meets both conditions waits in the
// first queue. Without a system there is no queue to wait in, and the operation applies at once.
CEffectOperateManager* CNormalEffectObject::RouteQueue() const {
    if (m_system == nullptr) return nullptr;
    if (IsChannelBusy()) return &m_system->GetFirstOperationQueue();
    if (m_system->IsDeferring()) return &m_system->GetSecondOperationQueue();
    return nullptr;
}

// The element matrix means two things. Unattached it is the world placement itself; attached it is
// relative to the node, whose matrix RefreshAttachment or an earlier refresh left in m_placement.
// The product is taken in world units and converted last, so both translations are scaled once.
void CNormalEffectObject::PutElements() {
    if (m_engine == nullptr) return;
    Matrix44 world = m_elementMatrix;
    if (m_attachOwner != nullptr) Matrix44Product(&world, &m_elementMatrix, &m_placement);
    m_engine->SetWorldMatrix(ToEngine(world));
}

// On false nothing is written: the placement matrix and the elements keep the last node position
// that was found.
bool CNormalEffectObject::RefreshAttachment() {
    if (m_attachOwner == nullptr) return false;
    const Matrix44* node = m_attachOwner->GetJointMatrix(m_attachNode);
    if (node == nullptr) return false;
    m_placement = *node;
    PutElements();
    return true;
}

// Reads m_placementFlags and the attachment, so a caller must store the new flags first, as Play
// and PlayTowards do. When it returns false, the output has not been written.
bool CNormalEffectObject::ComputePlacement(const Matrix44& in, Matrix44* out) const {
    if (IsChannelBusy()) return false;
    *out = in;
    // Either bit asks for the ground; bit 1 also asks for the tilt. With neither bit set the input
    // is returned as it came.
    if ((m_placementFlags & 3u) == 0) return true;
    const bool align = (m_placementFlags & 2u) != 0;
    const auto length = [](const float* row) { return std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]); };
    const auto diagonal = [](float x, float y, float z) { return Matrix44{{{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}}}; };
    const Matrix44* node = m_attachOwner != nullptr ? m_attachOwner->GetJointMatrix(m_attachNode) : nullptr;
    if (node == nullptr) {
        // Unattached: the Y axis's length on every axis.
        const float l = length(in.m[1]);
        SnapToGround(out, Vector4{in.m[3][0], in.m[3][1], in.m[3][2], in.m[3][3]}, diagonal(l, l, l), align);
        return true;
    }
    // Attached: the world placement the node gives, laid on the ground, then taken back
    // into the node's frame.
    Matrix44 world, grounded, back, local;
    // With world = in x node, the wanted result is the matrix that gives grounded when multiplied
    // by node. grounded x inverse(world) x in equals grounded x inverse(node), because the two
    // factors of in cancel. PutElements can then multiply by the node as usual.
    Matrix44Product(&world, &in, node);
    grounded = world;
    SnapToGround(&grounded, Vector4{world.m[3][0], world.m[3][1], world.m[3][2], world.m[3][3]},
                 diagonal(length(in.m[0]), length(in.m[1]), length(in.m[2])), align);
    Matrix44InverseCopy(&back, &world);
    Matrix44Product(&local, &grounded, &back);
    Matrix44Product(out, &local, &in);
    return true;
}

// The order matters: flags before the placement that reads them, elements reset before they are
// put in place, and emitters started last, once placement and scale are set.
void CNormalEffectObject::Play(const Matrix44& placement, float scale, std::uint8_t flags) {
    if (CEffectOperateManager* queue = RouteQueue()) {
        queue->PushPlay(this, scale, flags, placement);
        return;
    }
    if (m_engine == nullptr) return;
    m_placementFlags = flags;
    Matrix44 world;
    if (!ComputePlacement(placement, &world)) return;
    if ((flags & 3u) != 0 && m_system != nullptr) {
        // Where the play would have stood and where the ground put it, in the world.
        Matrix44 asked = placement, laid = world;
        if (m_attachOwner != nullptr) {
            Matrix44Product(&asked, &placement, &m_placement);
            Matrix44Product(&laid, &world, &m_placement);
        }
        // The number passed is how far the ground lowered the effect: asked for at height 120 and
        // laid at 100 gives 20, and a negative value means it was raised.
        m_system->CountGroundPlay((flags & 2u) != 0, asked.m[3][1] - laid.m[3][1]);
    }
    m_engine->ResetElements();
    m_elementMatrix = world;
    // Attached, m_placement must go on holding the node's matrix, because PutElements multiplies
    // by it.
    if (m_attachOwner == nullptr) m_placement = world;
    PutElements();
    m_engine->SetParameter(1, scale);
    m_engine->SetPlayState(true);
    m_engine->SetElementsActive(true);
    m_engine->StartEmitters();
    // The bursts a start fires, where the elements now stand.
    Matrix44 at = world;
    if (m_attachOwner != nullptr) Matrix44Product(&at, &world, &m_placement);
    m_engine->SendPlacement(0, ToEngine(at));
}

// Only the start is laid on the ground by the flags; the target goes to the engine as given, apart
// from the unit scaling. A null target sends the start placement alone, which is how the stage
// effects fire pooled instances.
void CNormalEffectObject::PlayTowards(const Matrix44& start, const Matrix44* target, std::int32_t value,
                                      std::uint8_t flags) {
    if (CEffectOperateManager* queue = RouteQueue()) {
        queue->PushPlayTowards(this, static_cast<std::uint32_t>(value), flags, start, target);
        return;
    }
    if (m_engine == nullptr) return;
    m_placementFlags = flags;
    Matrix44 world;
    if (!ComputePlacement(start, &world)) return;
    m_elementMatrix = world;
    if (m_attachOwner == nullptr) m_placement = world;
    if (target != nullptr)
        m_engine->SendPlacementTowards(value, ToEngine(world), ToEngine(*target));
    else
        m_engine->SendPlacement(value, ToEngine(world));
    m_engine->ResetPlacementParameters();
    m_engine->SetPlayState(true);
    m_engine->SetElementsActive(true);
    m_engine->StartEmitters();
}

// Taken off the system's list before the owner is cleared, since an instance is listed exactly
// while it is attached. The two matrices keep their last values.
void CNormalEffectObject::DropAttachment() {
    if (m_system != nullptr) m_system->RemoveFromAttachedList(this);
    m_attachOwner = nullptr;
    m_attachNode = 0;
}

// Needs an engine effect, which Stop and StopAttached check before calling. kDetachWhenFinished is
// left alone, so StopAttached clears it itself.
void CNormalEffectObject::StopNow() {
    m_engine->SetPlayState(false);
    m_state &= static_cast<std::uint8_t>(~(kPlaying | kStopping));
    m_engine->SetElementsActive(false);
    m_engine->ResetElements();
}

// A soft stop ends emission and marks the instance as stopping but keeps the attachment, so what
// is still alive can go on following its node. A hard stop resets the elements and detaches at
// once.
void CNormalEffectObject::Stop(bool soft) {
    if (CEffectOperateManager* queue = RouteQueue()) {
        queue->PushStop(this, soft ? 1 : 0);
        return;
    }
    if (m_engine == nullptr) return;
    if (soft) {
        m_engine->StopEmitters();
        m_state |= kStopping;
        return;
    }
    StopNow();
    DropAttachment();
}

void CNormalEffectObject::PlayAttached(const CVeskModuleModelBase* owner, std::uint16_t node, float scale,
                                       std::uint8_t flags) {
    PlayAttachedAt(owner, node, kIdentity, scale, flags);
}

void CNormalEffectObject::PlayAttachedAt(const CVeskModuleModelBase* owner, std::uint16_t node, const Matrix44& local,
                                         float scale, std::uint8_t flags) {
    if (CEffectOperateManager* queue = RouteQueue()) {
        queue->PushPlayAttached(this, owner, node, scale, flags, local);
        return;
    }
    if (m_engine == nullptr) return;
    m_placementFlags = flags;
    m_attachOwner = owner;
    m_attachNode = node;
    if (m_system != nullptr) m_system->AddToAttachedList(this);
    // A running instance is only attached again and keeps its elements going.
    if (m_engine->GetElementCount() == 0 || !m_engine->IsFirstElementActive()) {
        // The node's matrix has to be in m_placement before Play, which uses it for the ground
        // count, for placing the elements and for the start bursts.
        RefreshAttachment();
        Play(local, scale, flags);
        return;
    }
    // Set before the refresh, because RefreshAttachment puts the elements at this matrix x node.
    // The scale is not applied on this path.
    m_elementMatrix = local;
    RefreshAttachment();
}

void CNormalEffectObject::StopAttached(bool soft) {
    if (CEffectOperateManager* queue = RouteQueue()) {
        queue->PushStopAttached(this, soft ? 1 : 0);
        return;
    }
    if (m_engine == nullptr) return;
    // Rate mode 1 turns a soft stop into a hard one. ChooseRateMode gives that mode to stage
    // effects no view sees, which are frozen and so would not run out by themselves.
    if (!soft || m_rateMode == 1) {
        StopNow();
        m_state &= static_cast<std::uint8_t>(~kDetachWhenFinished);
        DropAttachment();
        return;
    }
    m_engine->StopEmitters();
    // Owner and list entry stay until the effect has finished; the flag records that the detaching
    // is still to be done.
    m_state |= kStopping | kDetachWhenFinished;
}

// Attached, this changes the offset from the node and leaves m_placement alone. The elements move
// at once, using the node matrix of the last refresh.
void CNormalEffectObject::SetMatrix(const Matrix44& matrix) {
    if (CEffectOperateManager* queue = RouteQueue()) {
        queue->PushSetMatrix(this, matrix);
        return;
    }
    if (m_engine == nullptr) return;
    if (m_attachOwner == nullptr) m_placement = matrix;
    m_elementMatrix = matrix;
    PutElements();
}

// The same parameter Play sets, so a later Play replaces this scale with its own.
void CNormalEffectObject::SetScale(float scale) {
    if (CEffectOperateManager* queue = RouteQueue()) {
        queue->PushSetScale(this, scale);
        return;
    }
    if (m_engine != nullptr) m_engine->SetParameter(1, scale);
}

// The fourth component goes to parameter 11, which SetAlpha also writes: whichever call comes last
// decides the alpha.
void CNormalEffectObject::SetColour(const Vector4& colour) {
    if (CEffectOperateManager* queue = RouteQueue()) {
        queue->PushSetColour(this, colour);
        return;
    }
    if (m_engine == nullptr) return;
    m_engine->SetParameter(8, colour.x);
    m_engine->SetParameter(9, colour.y);
    m_engine->SetParameter(10, colour.z);
    m_engine->SetParameter(11, colour.w);
}

void CNormalEffectObject::SetAlpha(float alpha) {
    if (CEffectOperateManager* queue = RouteQueue()) {
        queue->PushSetAlpha(this, alpha);
        return;
    }
    if (m_engine != nullptr) m_engine->SetParameter(11, alpha);
}

void CNormalEffectObject::SetParameter6(float value) {
    if (CEffectOperateManager* queue = RouteQueue()) {
        queue->PushSetParameter6(this, value);
        return;
    }
    if (m_engine != nullptr) m_engine->SetParameter(6, value);
}

void CNormalEffectObject::SetParameter7(float value) {
    if (CEffectOperateManager* queue = RouteQueue()) {
        queue->PushSetParameter7(this, value);
        return;
    }
    if (m_engine != nullptr) m_engine->SetParameter(7, value);
}

void CNormalEffectObject::StartEmitters() {
    if (CEffectOperateManager* queue = RouteQueue()) {
        queue->PushStartEmitters(this);
        return;
    }
    if (m_engine == nullptr) return;
    m_state |= kStepped;
    m_engine->StartEmitters();
}

void CNormalEffectObject::AdvanceBy(float frames) {
    if (CEffectOperateManager* queue = RouteQueue()) {
        queue->PushAdvanceBy(this, frames);
        return;
    }
    if (m_engine == nullptr) return;
    m_state |= kStepped;
    const float rate = m_system != nullptr ? m_system->GetTimeRate() : 1.0f;
    // Frames become seconds, scaled by the system's time rate: 30 frames advance 0.5 seconds at
    // rate 1 and 1 second at rate 2.
    m_engine->Advance(frames * (rate / 60.0f));
}

void CNormalEffectObject::SetParameter0(float value) {
    if (CEffectOperateManager* queue = RouteQueue()) {
        queue->PushSetParameter0(this, value);
        return;
    }
    if (m_engine == nullptr) return;
    m_state |= kStepped;
    m_engine->SetParameter(0, value);
}

void CNormalEffectObject::SetParameter4(float value) {
    if (!IsChannelBusy() && m_engine != nullptr) m_engine->SetParameter(4, value);
}

// Unlike SetParameter0, this does not mark the instance as stepped and does not wait while the
// system is deferring.
void CNormalEffectObject::SetParameter0Now(float value) {
    if (!IsChannelBusy() && m_engine != nullptr) m_engine->SetParameter(0, value);
}

void CNormalEffectObject::SetParameter5(float value) {
    if (!IsChannelBusy() && m_engine != nullptr) m_engine->SetParameter(5, value);
}

} // namespace Effect
