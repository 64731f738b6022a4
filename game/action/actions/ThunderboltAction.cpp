/*
 * Counts two clocks in UpdateFromMotion, one since Init and one since the last bolt, and spawns
 * the hit successor whenever the second passes the interval. UpdatePositionPost chooses the
 * storm's place from the same clock and the two done flags. A due mark holds its aim until a bolt
 * falls and sets its flag, after which the scatter resumes. Without a live target the object
 * removes itself.
 */
#include "game/action/actions/ThunderboltAction.h"

#include "game/action/actions/ModuleBases.h"
#include "game/action/core/AttackSpawning.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "source/system/MathUtil.h"

float CVeskModuleActionThunderbolt::MarkTime(std::int32_t mark) const {
    if (mark == 0) return KindWord(1);
    if (mark == 1) return KindWord(0);
    return -1.0f;
}

// Steps to the next mark that has a time, and rests at 2 when none is left.
void CVeskModuleActionThunderbolt::NextMark() {
    do {
        ++m_markIndex;
    } while (m_markIndex < 2 && MarkTime(m_markIndex) == -1.0f);
}

void CVeskModuleActionThunderbolt::Init() {
    CVeskModuleActionAAD::Init();
    m_elapsed = m_boltTimer = 0.0f;
    m_markIndex = -1;
    NextMark();
    // A negative time counts as done from the start, so UpdatePositionPost never aims for that
    // mark.
    m_firstMarkDone = KindWord(1) < 0.0f ? 1 : 0;
    m_secondMarkDone = KindWord(0) < 0.0f ? 1 : 0;
}

void CVeskModuleActionThunderbolt::UpdateEarlyC() {
    if (LiveLinkedTarget() == nullptr) {
        RemoveAttackObject();
        return;
    }
    CVeskModuleActionAAD::UpdateEarlyC();
}

void CVeskModuleActionThunderbolt::UpdateFromMotion(CVeskModuleMotionBase* motion) {
    CVeskModuleActionAAD::UpdateFromMotion(motion);
    m_elapsed += m_actionStep;
    m_boltTimer += m_actionStep;
    const SAttackRecordView* r = GetParam();
    // The test is strict: with an interval of 10 and steps of 1, the bolt falls on the 11th step.
    // The timer then restarts from zero, without the excess.
    if (r == nullptr || r->hitSuccessor < 0 || !(m_boltTimer > KindWord(2))) return;
    SpawnAttackObject(m_state.attackList, r->hitSuccessor, m_status->GetActor(), ResolveOwner(), nullptr, false, false,
                      false);
    m_boltTimer = 0.0f;
    // A mark aims the first bolt that falls after it, and only that one.
    if ((m_markIndex == 0 || m_markIndex == 1) && MarkTime(m_markIndex) <= m_elapsed) {
        (m_markIndex == 0 ? m_firstMarkDone : m_secondMarkDone) = 1;
        NextMark();
    }
}

void CVeskModuleActionThunderbolt::UpdatePositionPre(CVeskModulePositionBase* position) {
    CVeskModuleActionAAD::UpdatePositionPre(position);
    if (const CVeskDataBase* target = LiveLinkedTarget()) position->m_rotation = target->GetPositionModule()->m_rotation;
}

void CVeskModuleActionThunderbolt::UpdatePositionPost(CVeskModulePositionBase* position) {
    CVeskModuleActionAAD::UpdatePositionPost(position);
    const CVeskDataBase* target = LiveLinkedTarget();
    if (target == nullptr) return;
    const CVeskModulePositionBase* t = target->GetPositionModule();
    const Vector4 at = t->GetPosition();
    Vector4 q;
    if (m_elapsed >= KindWord(1) && m_firstMarkDone == 0) {
        // Where the target will be in 50 frames at its present speed.
        const Vector4 before = t->m_previousPosition;
        q = {at.x + (at.x - before.x) * 50.0f, at.y + (at.y - before.y) * 50.0f, at.z + (at.z - before.z) * 50.0f, at.w};
    } else if (m_elapsed >= KindWord(0) && m_secondMarkDone == 0) {
        q = at;
    } else {
        const float h = GetShapeHeight();
        const Vector4 turn = t->m_rotation;
        // A height of 200 with word 3 at 50 scatters between 100 and 200.
        RandomPointAroundXZ(&q, &at, &turn, h * KindWord(3) / 100.0f, h, KindWord(4));
    }
    // Height is kept within 0..30000, which also bounds the prediction above.
    position->SetPosition({q.x, q.y < 0.0f ? 0.0f : (q.y > 30000.0f ? 30000.0f : q.y), q.z, 1.0f});
}
