// The motion-node controller's playback: the node's motion started with its blend,
// loop range and play flags, the model and collision modules fed each frame, and the
// frame end that reads the clock back from the motion.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeController.h"
#include "game/action/actions/MotionNodeHeaderFields.h"
#include "game/action/ActorAngles.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorCommands.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/ResourceManagerSet.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/ModelResourceFixData.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

using motreq::Bit;

// Shared by all CActionUiLock objects. A std::mutex is not recursive, so a thread that holds one
// lock must not create a second; keep the scopes short and do not call from inside them into code
// that locks again.
std::mutex g_actionUiMutex;

// Reads the same parameter block as the event code's helper, but as a float. Without parameter
// blocks it gives 0, which makes the fade times and height limits below 0 as well.
float FrameCommonWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? static_cast<float>(blocks->Get(2, word)) : 0.0f;
}

// The alternate motion id above this means the node has none.
constexpr std::uint16_t kLastAlternateMotionId = 9999;
// The frame-end clean-up after a node set was bound: the status module's
// resource-unavailable and hidden masks.
constexpr std::uint64_t kResourceMask = 0x75880;
// Each of these bits is also in kResourceMask. UpdateFromMotion clears the larger mask first and
// sets this one afterwards; in the opposite order the bits would be lost again.
constexpr std::uint64_t kHiddenMask = 0x35080;

} // namespace

CActionUiLock::CActionUiLock() { g_actionUiMutex.lock(); }
CActionUiLock::~CActionUiLock() { g_actionUiMutex.unlock(); }

// Null has two causes here: the node has no motion for the current choice, or it has a holder
// whose motion is null. Callers that must tell them apart need SelectParameterBlock.
const fzgl::CMotionData2* CVeskModuleActionMotNode::GetNodeMotion(const CVeskMotionEntry* node) const {
    const MotionHolder holder = SelectParameterBlock(node);
    return holder != nullptr ? *holder : nullptr;
}

// Returns the address of a field inside the node, not the motion itself, so the result is valid no
// longer than the node.
MotionHolder CVeskModuleActionMotNode::SelectParameterBlock(const CVeskMotionEntry* node) const {
    if (node == nullptr) return nullptr;
    if (m_alternateMotion == 0) return &node->motionA;
    // A node without an alternate motion gives null and does not fall back to its normal one. An
    // id of 9999 still counts as present; 10000 does not.
    return node->motionIdD > kLastAlternateMotionId ? nullptr : &node->motionD;
}

// Does its full work only in a frame that has kNewNodeMotion set. UpdateFromMotion clears that
// flag at the frame end, so this must run earlier in the frame; otherwise the new node's motion
// would not start.
void CVeskModuleActionMotNode::ApplyMotion(CVeskModuleMotionBase* motion, bool /*frozen*/) {
    if (motion == nullptr) return;
    if ((m_requestFlags & motreq::kNewNodeMotion) == 0) {
        // Within a running node only the sub-motion is chosen again, and only on request through
        // bit 54, which also lasts until the frame end.
        if ((m_stateFlags & Bit(54)) != 0) ApplyMotionSpeed(motion);
    } else if (m_currentNode != nullptr && m_currentNode->nodeRecord != nullptr) {
        const std::uint8_t* header = m_currentNode->nodeRecord;
        const CVeskNodeHeader view(header);
        const MotionHolder nodeMotion = SelectParameterBlock(m_currentNode);
        motion->Reset();
        // A node reached without a link gets 0xFF and so takes the plain start below. Kinds 0 to 2
        // interpolate, 3 cross-fades, and larger values start without a blend.
        const std::uint8_t blendKind = m_takenLink != nullptr ? CVeskNodeLink(m_takenLink).BlendKind() : 0xFF;
        if (blendKind <= 3) {
            const float blend = CVeskNodeLink(m_takenLink).BlendFrames();
            const bool followsEntry = (m_requestFlags & Bit(28)) != 0;
            // With request bit 28 set, the new motion is taken up one blend length later. For an
            // entry time of 10 and a blend of 6 the clock is 16, and a cross-fade runs from 16 to
            // 22; without the bit it runs from 10 to 16.
            const float clock = followsEntry ? blend + m_nodeEntryTime : m_nodeEntryTime;
            const std::uint8_t* previousHeader = m_previousNode != nullptr ? m_previousNode->nodeRecord : nullptr;
            if (blendKind == 3) {
                const float blendStart = m_nodeEntryTime + (followsEntry ? blend : 0.0f);
                motion->StartCrossMotion(nodeMotion, header, blendStart, clock + blend);
                motion->SetCrossReferenceFrame(m_entryClock);
            } else {
                // The previous node's motion is put back at the clock where it was left before the
                // interpolation starts, so that the blend has that pose to start from. Swapping
                // the two calls would leave the old motion playing.
                motion->PlayMotion(SelectParameterBlock(m_previousNode), previousHeader, m_entryClock, -1.0f, false);
                motion->StartInterpolatedMotion(nodeMotion, header, blend, m_actionStep, clock, -1.0f);
            }
            UpdateTurnRootRotation(motion, header, m_status, m_model, GetActivePositionModule(), previousHeader, nodeMotion);
        } else {
            motion->PlayMotion(nodeMotion, header, m_actionClock, -1.0f, true);
        }
        // Scaling is on only if header bit 35 is set and neither attribute 14 nor attribute 1
        // holds.
        motion->SetRootHeightScaling(!(QueryNodeAttribute(14) || !view.Bit(35) || QueryNodeAttribute(1)));
        motion->SetFlagBit(motionflag::kRootInPlace, view.Bit(26));
        motion->SetFlagBit(motionflag::kNoEyeTrace, view.Bit(36));
        motion->SetFlagBit(motionflag::kIgnoreModelScale, view.Bit(58));
        motion->SetFlagBit(motionflag::kNoBlink, view.Bit(22));
        // Cleared on each node start, so a value set during an earlier node does not carry over.
        motion->SetFlagBit(motionflag::kRootTranslationOff, false);
        // The header's trace joint and speed kind; a kind above 3 lets the joint go.
        const std::uint8_t traceKind = header[nodefield::kLoopKind];
        if (traceKind > 3)
            motion->ReleaseBoneDirTrace();
        else
            motion->StartBoneDirTrace(nodefield::I8(header, nodefield::kLoopStart), traceKind);
        // A new node chooses its sub-motion at once, without waiting for bit 54.
        ApplyMotionSpeed(motion);
    }
}

// Answers the index of the body's secondary motion, with -1 for none, and writes the fade time in
// frames. The time comes from common word 197 unless the attribute 8 case picks word 198.
std::int32_t CVeskModuleActionMotNode::SelectSubMotionEntry(float* fadeFrames) const {
    std::int32_t entry = 3;
    *fadeFrames = FrameCommonWord(197);
    // The combined cases must come before the plain test of attribute 19, which would otherwise
    // catch them. If 16 and 18 both hold along with 19, 16 wins and the entry is 0.
    if (QueryNodeAttribute(19) && QueryNodeAttribute(16)) {
        entry = 0;
    } else if (QueryNodeAttribute(19) && QueryNodeAttribute(18)) {
        entry = -1;
    } else if (QueryNodeAttribute(19)) {
        entry = 1;
    } else if (QueryNodeAttribute(8)) {
        entry = 2;
        *fadeFrames = FrameCommonWord(198);
    }
    // A set speed index of up to 21 replaces the entry found above, but the fade time still comes
    // from the attributes.
    return m_motionSpeedIndex <= 21 ? m_motionSpeedIndex : entry;
}

// Chooses the sub-motion that plays along with the node's own motion. Actors that are not units,
// and status kinds 5 to 8, are left as they are.
void CVeskModuleActionMotNode::ApplyMotionSpeed(CVeskModuleMotionBase* motion) {
    if (motion == nullptr || m_status == nullptr) return;
    const std::int32_t kind = m_status->GetKind();
    if ((kind >= 5 && kind <= 8) || !IsUnitActor()) return;
    float frames = 0.0f;
    const std::int32_t entry = SelectSubMotionEntry(&frames);
    // The body's secondary motion of the entry plays as the sub-motion.
    const auto* unit = static_cast<const CVeskModuleStatusUnitCommon*>(m_status);
    // An invalid key gives body -1, so the world is not asked about a key it cannot answer for.
    const std::int32_t body =
        IsValidUnitKeyForQuery(unit->m_unitKey) ? GetActionWorld().GetCostumeValue(unit->m_unitKey) : -1;
    const CVeskResourceManagerSet* resources = GetResourceManagerSet();
    const MotionHolder secondary =
        entry >= 0 && resources != nullptr ? resources->GetBodySecondaryMotion(body, entry) : nullptr;
    // The wanted motion is already in place, so the fade is not started over. A null result does
    // not count as a match and goes on to the code below.
    if (secondary != nullptr && motion->GetSubMotion() == secondary) return;
    const bool special = QueryUnitSpecialStatus(GetUnitId(), false);
    if (special || (m_currentNode != nullptr && CVeskNodeHeader(m_currentNode->nodeRecord).Bit(14)) || entry < 0) {
        motion->StopSubMotionFade();
        motion->SetSubMotion(nullptr, 0.0f);
    } else {
        motion->FadeSubMotion(secondary, frames);
    }
}

// Settles the actor's height in three steps: follow or sample the ground, hold back at a ledge,
// then land. The later steps work on the position the earlier ones left, so their order matters.
// State bit 36, set by event kind 54, skips all of it.
void CVeskModuleActionMotNode::PrepareDraw(CVeskModulePositionBase* position) {
    if (position == nullptr || m_status == nullptr || (m_stateFlags & Bit(36)) != 0) return;
    const std::uint8_t* header = m_currentNode != nullptr ? m_currentNode->nodeRecord : nullptr;
    const bool airborneNode = header != nullptr && CVeskNodeHeader(header).Bit(7);
    const bool unit = IsUnitActor();
    float offset = m_status->GetShapeRadius();
    if (!m_status->TestState(Bit(0) | Bit(1) | Bit(38)) && position->IsGroundSampled()) {
        // Nodes with move mode 2 or header bit 7 do not follow the slope and only have their
        // height updated. A unit with army flag 54 that is in neither case gets no adjustment at
        // this point.
        if ((header != nullptr && CVeskNodeHeader(header).MoveMode() == 2) || airborneNode) {
            position->UpdateHeight(offset, false);
        } else if (!(unit && IsUnitArmyFlag54(GetUnitId()))) {
            // A grounded actor off the player's side follows the slope it sampled last
            // frame over this frame's step; the next frame samples the ground again.
            const CVeskModulePositionBase* active = GetActivePositionModule();
            const Vector4& at = active != nullptr ? active->m_position : position->m_position;
            const Vector4& before = active != nullptr ? active->m_previousPosition : position->m_previousPosition;
            // The step is the active module's position minus its previous one. A move from x = 100
            // to x = 104 therefore asks for 4 units along the ground, not for a new absolute
            // place.
            position->MoveAlongGround({at.x - before.x, at.y - before.y, at.z - before.z, 0.0f}, offset);
        }
    } else {
        if (m_status->TestState(Bit(0) | Bit(1) | Bit(38)) && QueryNodeAttribute(2) && m_model != nullptr &&
            m_model->m_motion != nullptr) {
            // A node that lifts its root (a crouch, a climb) keeps the actor's ground
            // offset above the lifted root.
            float root = 0.0f;
            // The root height starts at 0, so a sample that writes nothing leaves the offset
            // unchanged.
            m_model->m_motion->SampleRootHeight(&root, SelectParameterBlock(m_currentNode), m_actionClock);
            // Half the offset is put on top of the lifted root, but the result does not fall below
            // the normal offset. With an offset of 40, a root at 10 gives 30 and stays at 40,
            // while a root at 35 gives 55.
            offset = std::max(offset, offset * 0.5f + root);
        }
        if (unit && TestUnitArmyFlags(GetUnitId(), Bit(38)))
            position->RefreshGroundHeight(position->m_position);
        else
            position->UpdateHeight(offset, false);
    }
    if (header != nullptr && (IsPlayerControlled() || (unit && m_status->GetModelResourceId() == 120))) {
        const CVeskNodeHeader view(header);
        const std::uint8_t c = view.Category();
        bool ledgeCategory = false;
        for (std::uint8_t k : {3, 4, 6, 7, 17, 18, 20, 29, 43, 45, 31}) ledgeCategory = ledgeCategory || c == k;
        // Belonging to a listed category is not enough: header bits 7, 38 and 10 each switch the
        // ledge check off for a node.
        if (ledgeCategory && !view.Bit(7) && !view.Bit(38) && !view.Bit(10)) {
            // The ground one figure ahead: a drop deeper than the common limit holds the
            // actor where it stood before the frame's step.
            const float yaw = position->m_rotation.y;
            const float reach = m_status->GetShapeHeight();
            Vector4 probe = position->m_position;
            // Yaw 0 points along +z. An actor with a shape height of 180 facing that way is probed
            // 180 units further in z.
            probe.x += std::sin(yaw) * reach;
            probe.z += std::cos(yaw) * reach;
            float ahead = 0.0f;
            if (unit && UsesFlatGroundHeight(GetUnitId())) {
                // On flat ground no stage query is made. Taking the smaller value keeps the ground
                // ahead from lying above the actor, so the drop below cannot be negative.
                ahead = std::min(probe.y, FrameCommonWord(284));
            } else {
                const Vector4 above = {probe.x, probe.y + 100.0f, probe.z, 1.0f};
                ahead = GetActionStage().GetGroundHeight(above, nullptr, nullptr);
            }
            // With a limit of 150, an actor at height 300 and ground ahead at 100 has a drop of
            // 200 and is held back. The height is updated again afterwards because the pull may
            // have moved the actor.
            if (position->m_position.y - ahead > FrameCommonWord(27)) {
                PullPositionTowards(position, position->m_position);
                position->UpdateHeight(offset, false);
            }
        }
    }
    LandOnGround(position);
}

// Passes the node's state to the model. Some values are sent only when a node starts and others
// each frame, so it has to run while kNewNodeMotion is still set, before UpdateFromMotion.
void CVeskModuleActionMotNode::UpdateModel(CVeskModuleModelBase* model) {
    if (model == nullptr) return;
    const bool newNode = (m_requestFlags & motreq::kNewNodeMotion) != 0;
    const std::uint8_t* header = m_currentNode != nullptr ? m_currentNode->nodeRecord : nullptr;
    // These values describe the change from one node to the next, so the first node of an actor,
    // which has no predecessor, sends none of them.
    if (newNode && header != nullptr && m_previousNode != nullptr) {
        model->SetFunctionValueA(GetNodeMotion(m_previousNode), m_currentNode->motionNumber);
        model->SetFunctionValueB(m_entryClock);
        model->SetFunctionValueC(model->m_motion != nullptr ? model->m_motion->GetFrame(false) : 1.0f);
        model->SetFunctionValueE(GetNodeMotion(m_currentNode));
        model->SetFlag20(true);
        model->SetFunctionValueD(CVeskNodeHeader(header).Variant() == 0);
    }
    if (newNode && header != nullptr) {
        model->SetModelByteA(nodefield::I8(header, nodefield::kDrawLayer));
        if (m_status != nullptr && m_status->TestState(Bit(4)) && m_status->TestState(Bit(5))) model->ClearLayerFlags();
    }
    model->FunctionHook91(m_rateTable[4] != nullptr && m_rateTable[4]->IsRunning());
    model->SetFlag11(false);
    if (newNode) {
        bool visible = false;
        for (std::int32_t code : {14, 0, 2, 6, 39, 18, 76, 7}) visible = visible || QueryNodeAttribute(code);
        // Decided at node start and then kept; later frames only clear flag 6. An attribute that
        // changes in the middle of a node is therefore not seen here until the next node.
        model->SetVisibleFlags(visible, header != nullptr && CVeskNodeHeader(header).MoveMode() < 11);
    } else {
        model->ClearFlag6();
    }
    const bool unit = IsUnitActor();
    // Must follow the choice made for the new node, because it overrides that choice. It is tested
    // each frame, so it also takes effect in the middle of a node.
    if ((unit && UsesFlatGroundHeight(GetUnitId())) || (m_stateFlags & (Bit(55) | Bit(56))) != 0)
        model->SetVisibleFlags(true, false);
    model->SetHiddenFlags((m_stateFlags & Bit(50)) != 0, (m_stateFlags & Bit(51)) != 0);

    const CVeskModulePositionBase* position = GetActivePositionModule();
    if (header != nullptr && CVeskNodeHeader(header).Variant() == 2 && m_status != nullptr && m_behavior != nullptr) {
        const Vector4* from = GetActorDrawPosition(m_status->GetId());
        const Vector4 to = m_behavior->GetAimPoint();
        Vector4 direction = {to.x - from->x, to.y - from->y, to.z - from->z, 0.0f};
        Vector4 angles{};
        DirectionToPitchYaw(&angles, &direction);
        // Only the pitch towards the aim point is handed on; the yaw part is left at 0. Nodes of
        // other variants clear the look angles instead, so an old aim does not linger.
        LookAtPointB(m_status->GetId(), {angles.x, 0.0f, 0.0f, 0.0f});
    } else {
        model->ClearLookAngles(2);
    }

    // Starts from the scale of event kind 16, which is 1 while no such window is open. The factors
    // below multiply it, so their order does not matter.
    float scale = m_scaleRate;
    if (unit) {
        const auto* status = static_cast<const CVeskModuleStatusUnitCommon*>(m_status);
        const std::int32_t costume =
            IsValidUnitKeyForQuery(status->m_unitKey) ? GetActionWorld().GetCostumeValue(status->m_unitKey) : -1;
        const CAllBodyModelResourceData* table = CAllBodyModelResourceData::GetInstance();
        const CBodyModelResourceData* record = table != nullptr ? table->GetById(costume) : nullptr;
        // The body's own size is stored in tenths: 12 scales by 1.2. Zero or a negative value
        // means no size of its own.
        if (record != nullptr && record->valueTenths > 0) scale *= static_cast<float>(record->valueTenths) / 10.0f;
        const float a = GetUnitTimerFrames(GetUnitId(), true);
        // A tenth of the scene's fade length is the time over which the unit grows to full size.
        // With a length of 200, b is 20, and a unit 5 frames in is drawn at a quarter of its
        // scale.
        const float b = 0.1f * GetActionWorld().GetSceneFadeLength(7);
        // Outside scenes b is 0: a fade over no frames scales nothing.
        if (b > 0.0f && a >= 0.0f && a <= b) scale *= a / b;
    }
    float height = 1.0f;
    if ((m_stateFlags & Bit(26)) != 0 && position != nullptr) {
        const Vector4& at = position->GetPosition();
        float lowest = 30000.0f;
        // Nine probes, 500 units apart, in a square centred on the actor. The lowest answer is
        // kept, so one raised spot nearby does not decide the result.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz) {
                const Vector4 probe = {at.x + 500.0f * static_cast<float>(dx), at.y,
                                       at.z + 500.0f * static_cast<float>(dz), 1.0f};
                const float ground = GetActionStage().GetGroundHeight(probe, nullptr, nullptr);
                if (ground < lowest) lowest = ground;
            }
        const float h = lowest - at.y;
        if (h < m_fadeHeight) {
            const float ratio = h / (m_fadeHeight > 1.0f ? m_fadeHeight : 1.0f);
            height = ratio < m_fadeFloor ? m_fadeFloor : (ratio > 1.0f ? 1.0f : ratio);
        }
    }
    // Set each frame from freshly computed factors, so when a scaling window closes the model
    // returns to its normal size without a separate reset.
    model->SetScale(height * scale);
}

// Sets the module's group mask and three of its flags anew each frame from the current node's
// attributes, so they follow a change of node without any clean-up.
void CVeskModuleActionMotNode::UpdateCollision(CVeskModuleCollisionBase* collision) {
    if (collision == nullptr) return;
    const std::uint64_t group = m_status != nullptr ? m_status->GetArmyObject() : 0;
    // A status module that answers group 0 (the unit types name no army object, so
    // every status module does) leaves the module the group it was given.
    if (group != 0) {
        std::uint64_t mask = group;
        // Attribute 27 replaces the actor's group, while attribute 25 only adds to it. If both
        // hold, 27 wins.
        if (QueryNodeAttribute(27))
            mask = 0x10000;
        else if (QueryNodeAttribute(25))
            mask |= 0x10000;
        // A synchronised player whose view follows no target collides with everything.
        std::uint32_t view = 0;
        if (GetSyncView(&view)) {
            CActionUiLock lock;
            // Comes after the attribute choice and overrides it. GetSyncView fails for actors that
            // neither of the two players controls, so those keep the mask chosen above.
            if (GetActionWorld().GetViewTarget(view) == 0) mask = ~std::uint64_t{0};
        }
        collision->m_groupMask = mask;
    }
    // Changes one bit and leaves the others alone, because the flag word also holds bits that this
    // method does not manage.
    const auto setFlag = [collision](std::uint32_t bit, bool on) {
        collision->m_flags = on ? (collision->m_flags | (1u << bit)) : (collision->m_flags & ~(1u << bit));
    };
    setFlag(2, QueryNodeAttribute(1));
    setFlag(5, QueryNodeAttribute(0));
    setFlag(6, false);
}

void CVeskModuleActionMotNode::FinishDraw(CVeskModuleStatusBase* status) {
    // Units (kinds up to 23; kind 24 is never made) keep the heightfield and the battle
    // area under where the frame left them.
    if (status == nullptr || status->GetKind() < 0 || status->GetKind() > 23) return;
    const CVeskModulePositionBase* position = GetActivePositionModule();
    if (position == nullptr) return;
    // The kind test above is what makes this cast valid; widening the range there needs a check
    // that the added kinds are unit status modules.
    auto* unit = static_cast<CVeskModuleStatusUnitCommon*>(status);
    unit->StoreHeightfieldHeight(position->GetPosition());
    unit->UpdateAreaIndex(position->GetPosition());
}

// Closes the frame: it moves the motion on, takes the clock from it, and drops the requests that
// live for one frame. The methods that read those requests, such as ApplyMotion and UpdateModel,
// have to run before it.
void CVeskModuleActionMotNode::UpdateFromMotion(CVeskModuleMotionBase* motion) {
    if (motion != nullptr) {
        if (motion->Advance(m_actionStep)) m_requestFlags |= motreq::kNodeEnd;
        // The clock is read back and not summed up here, so it agrees with the frame the motion
        // itself has reached after its step.
        m_actionClock = motion->GetFrame(true);
    } else if (m_currentNode != nullptr) {
        // Without a motion module the clock runs by the action step and a node with a
        // length of its own ends there.
        const float before = m_actionClock;
        m_actionClock += m_actionStep;
        const float end = GetNodeEndTime(m_currentNode);
        // True only in the step that crosses the end. With an end of 30 and a step of 1, going
        // from 29.5 to 30.5 raises the flag and going on to 31.5 does not. A node whose end is 0
        // or less does not finish this way.
        if (end > 0.0f && before < end && m_actionClock >= end) m_requestFlags |= motreq::kNodeEnd;
    }
    const float second = m_secondClock + m_actionStep;
    m_secondClock = second < kAccumulatedTimeCap ? second : kAccumulatedTimeCap;
    // Bit 28 shapes the blend timing in ApplyMotion, so it and bit 18 are kept until neither kind
    // of blend is running any more.
    if (motion != nullptr && !motion->IsInterpolating() && !motion->IsCrossMotion())
        m_requestFlags &= ~(Bit(18) | Bit(28));
    // Bit 41 goes together with bit 8 or bit 9. If neither was set in this frame, it stays for a
    // later one.
    if ((m_requestFlags & Bit(8)) != 0) m_requestFlags &= ~(Bit(8) | Bit(41));
    if ((m_requestFlags & Bit(9)) != 0) m_requestFlags &= ~(Bit(9) | Bit(41));
    m_requestFlags &= ~(Bit(7) | Bit(11) | Bit(12) | Bit(13) | Bit(14) | motreq::kNewNodeMotion | Bit(19) | Bit(47));
    m_stateFlags &= ~(Bit(54) | Bit(58));
    TickNodeTimers();

    if ((m_requestFlags & Bit(30)) != 0) {
        // Clearing has to come before the hidden mask is set further down, since the two masks
        // share bits.
        if (m_status != nullptr) m_status->ClearState(kResourceMask);
        m_requestFlags &= ~(motreq::kServed | Bit(30));
        ClearReaction();
        // The stored link and its flag are dropped together, so that the restart requested next
        // does not follow a link chosen before the new set was bound.
        m_pendingLink = nullptr;
        m_requestFlags &= ~motreq::kPendingStored;
        m_requestFlags |= motreq::kRestart | Bit(35);
        std::uint64_t envFlags = 0;
        if (m_status != nullptr && (GetActionWorld().GetBattleEnvModeByte() & 2u) != 0 &&
            GetActionWorld().GetBattleEnvFlags(&envFlags) && ((envFlags >> 52) & 1u) != 0)
            m_status->SetState(kHiddenMask);
    }
    // Bit 12 is in both masks above, so after a bind it survives only if the hidden mask was set
    // again. Otherwise request bit 31 falls in the same frame.
    if (m_status == nullptr || !m_status->TestState(Bit(12))) m_requestFlags &= ~Bit(31);
    if (IsUnitActor()) {
        auto* status = static_cast<CVeskModuleStatusUnitCommon*>(m_status);
        const bool moveMode1 = m_currentNode != nullptr && CVeskNodeHeader(m_currentNode->nodeRecord).MoveMode() == 1;
        status->AdvanceGauges(m_actionStep, moveMode1, QueryNodeAttribute(1));
    }
    // Outside nodes with attribute 8 these two status bits are cleared each frame, so a setter has
    // to rely on that attribute to keep them.
    if (!QueryNodeAttribute(8) && m_status != nullptr) m_status->ClearState(Bit(20) | Bit(21));
    m_frameTag = 0;
    // Comes after the clock was moved on, so the cues are tested against the coming step and not
    // the one just played.
    FireNodeAiCues();
}

// Sends up to two cues per node, whose frames and types stand in the node's header. Status kinds
// from 24 up send none.
void CVeskModuleActionMotNode::FireNodeAiCues() {
    if (m_status == nullptr || m_status->GetKind() >= 24 || m_currentNode == nullptr) return;
    const std::uint8_t* header = m_currentNode->nodeRecord;
    const float t = m_actionClock;
    const float s = m_actionStep;
    const struct {
        std::uint32_t frame, type;
    } cues[] = {{nodefield::kFirstCueFrame, nodefield::kFirstCueType},
                {nodefield::kSecondCueFrame, nodefield::kSecondCueType}};
    for (const auto& cue : cues) {
        // Read as a signed value so that -1 can mark an unused cue. Frame 0 is a valid cue.
        const std::int16_t frame = nodefield::I16(header, cue.frame);
        if (frame == -1) continue;
        const float f = frame;
        // Half-open, like the test for instant events: a cue at 12 with a step of 1 fires at clock
        // 11.5 and not again at 12.5. A step of 0 fires nothing.
        if (t <= f && f < t + s)
            GetActionWorld().NotifyAiCue(static_cast<std::uint32_t>(m_status->GetId()),
                                         nodefield::I8(header, cue.type));
    }
}
