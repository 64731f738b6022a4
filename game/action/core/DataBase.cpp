/*
 * Drives one actor through its life by calling its nine modules in a fixed order. Setup fills in
 * the pointers between modules, Init and Term open and close them, and the remaining methods are
 * the steps of a frame. UpdateFirstHalf handles time, input, behavior and the action,
 * UpdateSecondHalf carries the result into motion, model, collision and position, and PrepareDraw
 * and EndFrame finish up. Bits in the status module, read afresh by most steps, decide which work
 * is skipped.
 */
#include "game/action/core/DataBase.h"

#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/model/ModelModuleBases.h"

using namespace actorstate;

// The status module gets its identity first, then its address goes to the other eight modules. The
// action module also receives input, position, model and behavior, so its later steps can reach
// them without going through the actor.
void CVeskDataBase::Setup(std::int32_t kind, std::int32_t id, std::int32_t group, const Vector4& position,
                          const Vector4& rotation) {
    CVeskModuleStatusBase* status = GetStatusModule();
    status->SetIdentity(this, kind, id, group);
    GetMotionModule()->m_status = status;
    CVeskModuleModelBase* model = GetModelModule();
    model->m_status = status;
    model->m_motion = GetMotionModule();
    CVeskModuleActionBase* action = GetActionModule();
    action->m_status = status;
    action->m_input = GetInputModule();
    action->m_position = GetPositionModule();
    action->m_model = model;
    action->m_behavior = GetBehaviorModule();
    GetCollisionModule()->m_status = status;
    GetInputModule()->m_status = status;
    GetEffectModule()->m_status = status;
    GetBehaviorModule()->m_status = status;
    CVeskModulePositionBase* place = GetPositionModule();
    place->m_status = status;
    place->m_startPosition = position;
    place->m_startRotation = rotation;
    place->Warp(position);
    // Written after Warp, so the rotation ends as the requested one whatever Warp did to it.
    place->m_rotation = rotation;
}

void CVeskDataBase::Init() {
    GetStatusModule()->Init();
    GetPositionModule()->Init();
    GetActionModule()->Init();
    GetCollisionModule()->Init();
    GetInputModule()->Init();
    GetModelModule()->Init();
    GetMotionModule()->Init();
    GetEffectModule()->Init();
    GetBehaviorModule()->Init();
    // Needs both modules initialised, so it waits until every Init call has run.
    GetActionModule()->SetupPosition(GetPositionModule());
    // An assignment, not an OR: it drops kTerminated, so an actor that is set up again goes from 2
    // to 1 and counts as initialised.
    m_flags = kInitialized;
}

// Runs roughly backwards through Init, though input and collision end before the model. Status
// goes last because the other modules hold pointers to it.
void CVeskDataBase::Term() {
    GetBehaviorModule()->Term();
    GetEffectModule()->Term();
    GetMotionModule()->Term();
    GetInputModule()->Term();
    GetCollisionModule()->Term();
    GetModelModule()->Term();
    GetActionModule()->Term();
    GetPositionModule()->Term();
    GetStatusModule()->Term();
    m_flags = kTerminated;
}

void CVeskDataBase::UpdateFirstHalf(std::int32_t arg) {
    CVeskModuleStatusBase* status = GetStatusModule();
    CVeskModuleActionBase* action = GetActionModule();
    // Comes before the other steps so that state raised later in this frame is not wiped by it.
    status->ClearPerFrameState();
    ClearPendingBoneOperations(GetMotionModule());
    action->BeginFrame();
    // Frozen time stops only the action's clock; the early updates and the input below still run.
    if (!status->TestState(kTimeFrozen)) action->AdvanceTime(GetScaledFrameStep());
    action->UpdateEarlyA();
    action->UpdateEarlyB();
    action->UpdateEarlyC();
    GetInputModule()->Update();
    // Tested after the early updates and the input, so a freeze they raise takes effect in this
    // same frame. Behavior and the normal action update are then left out.
    if (status->TestState(kFrozen)) {
        action->UpdateFrozen();
        return;
    }
    GetBehaviorModule()->Update();
    action->Update(arg);
}

void CVeskDataBase::UpdateSecondHalf(std::int32_t arg) {
    CVeskModuleStatusBase* status = GetStatusModule();
    CVeskModuleActionBase* action = GetActionModule();
    CVeskModulePositionBase* position = GetPositionModule();
    // The bit is read again, so an actor frozen by the first half's action update takes this
    // branch at once. It applies either position or motion, with true as the second argument, and
    // skips everything below.
    if (status->TestState(kFrozen)) {
        if (status->TestState(kFrozenAppliesPosition)) {
            action->ApplyPosition(position, true);
        } else {
            action->ApplyMotion(GetMotionModule(), true);
        }
        return;
    }
    action->UpdateAfterInput(arg);
    action->ApplyMotion(GetMotionModule(), false);
    action->UpdateModel(GetModelModule());
    action->UpdateCollision(GetCollisionModule());
    action->UpdatePositionPre(position);
    action->UpdatePositionMain(position);
    action->UpdatePositionPost(position);
    // Motion adds its part after the three position updates and before ApplyPosition, so both the
    // apply and the final update see it.
    GetMotionModule()->ApplyToPosition(position);
    action->ApplyPosition(position, false);
    action->UpdatePositionFinal(position);
    action->EndFrame();
}

void CVeskDataBase::PrepareDraw() {
    CVeskModuleStatusBase* status = GetStatusModule();
    CVeskModulePositionBase* position = GetPositionModule();
    // One copy serves all tests below, so a bit changed by the action's PrepareDraw does not alter
    // this pass halfway.
    const std::uint64_t state = status->GetState();
    if ((state & kFrozen) == 0) GetActionModule()->PrepareDraw(position);
    GetModelModule()->UpdateTransform(position);
    if ((state & (kNoCollision | kNoCollisionDraw)) == 0) GetCollisionModule()->UpdateContactStates(position);
    // The sweep start is brought up to the current position when the visibility test is switched
    // off, when no stage world is active, or when the way between the two points is open. If the
    // way is blocked it stays behind, and the next call tests from that same older point. With
    // kNoCollisionDraw set and the test not switched off, it also stays.
    if ((state & kNoCollision) == 0) {
        const bool collisionDrawn = (state & kNoCollisionDraw) == 0;
        bool bringUp = (state & kNoVisibilityTest) != 0;
        if (!bringUp && collisionDrawn) {
            bringUp = !IsStageWorldActive() ||
                      GetActionWorld().CanUnitPassBetween(status->GetId(), position->GetPosition(),
                                                          position->GetSweepStart());
        }
        if (bringUp) position->SetSweepStart(position->GetPosition());
    }
    GetActionModule()->FinishDraw(status);
}

void CVeskDataBase::EndFrame() {
    CVeskModuleStatusBase* status = GetStatusModule();
    CVeskModuleActionBase* action = GetActionModule();
    if (!status->TestState(kNoFrameEndEvent)) action->UpdateFromMotion(GetMotionModule());
    // Gets the action's step as UpdateFromMotion left it, so the two calls must keep this order.
    status->FinishFrame(action->m_actionStep);
    GetInputModule()->BeginFrame();
    status->SetJobIndex(0);
}

void CVeskDataBase::RegisterModel() {
    CVeskModuleModelBase* model = GetModelModule();
    model->RegisterForFrame();
    model->UpdateViewFlags(GetPositionModule());
    model->UpdateViewDistances(GetPositionModule());
}
void CVeskDataBase::UpdateModelTransform() { GetModelModule()->UpdateTransform(GetPositionModule()); }
void CVeskDataBase::UpdateCollisionState() {
    if (GetStatusModule()->TestState(kNoCollision)) {
        GetCollisionModule()->UpdateInactive();
    } else {
        GetCollisionModule()->UpdateActive();
    }
}
void CVeskDataBase::UpdatePreCollision() {
    const std::uint64_t state = GetStatusModule()->GetState();
    if ((state & kNoCollision) != 0) return;
    // Primitives are updated before the previous position is overwritten, so they can still see
    // the old one.
    GetCollisionModule()->UpdatePrimitives();
    if ((state & kNoCollisionDraw) == 0) GetPositionModule()->SetPreviousPosition(GetPositionModule()->GetPosition());
}
void CVeskDataBase::FinishCollisionPrimitives() {
    if (!GetStatusModule()->TestState(kNoCollision)) GetCollisionModule()->UpdateAfterPrimitives();
}
void CVeskDataBase::UpdatePostCollision() {
    if (!GetStatusModule()->TestState(kNoCollision | kNoCollisionDraw)) {
        GetCollisionModule()->ResolveCollision(GetPositionModule(), false);
    }
    // Runs whether or not collision was resolved, and after it, so drawing uses the corrected
    // position.
    PrepareDraw();
}
void CVeskDataBase::UpdatePoseStep() {
    CVeskModuleModelBase* model = GetModelModule();
    model->UpdatePose(GetPositionModule());
    model->ApplyPose(GetStatusModule(), GetPositionModule());
}
void CVeskDataBase::UpdateEffect() {
    if (!GetStatusModule()->TestState(kNoEffect)) GetEffectModule()->Update();
}
