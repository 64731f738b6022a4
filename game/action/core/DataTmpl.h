/*
 * Builds a concrete actor from nine module classes and answers each getter with the address of a
 * member. Module pointers therefore stay valid exactly as long as the actor object does.
 */
#pragma once
// The composition template: one actor object holding its nine modules by value, the
// status module first. Construction does nothing beyond building the members.
#include "game/action/core/DataBase.h"

// Each argument must derive publicly from the matching module base, or the getter returning its
// address will not compile.
template <class A, class C, class I, class M, class Mo, class P, class E, class B, class S>
class CVeskDataTmpl final : public CVeskDataBase {
public:
    // Overriding these names hides the base's const overloads, which the using lines below bring
    // back.
    CVeskModuleActionBase* GetActionModule() override { return &m_action; }
    CVeskModuleCollisionBase* GetCollisionModule() override { return &m_collision; }
    CVeskModuleInputBase* GetInputModule() override { return &m_input; }
    CVeskModuleModelBase* GetModelModule() override { return &m_model; }
    CVeskModuleMotionBase* GetMotionModule() override { return &m_motion; }
    CVeskModulePositionBase* GetPositionModule() override { return &m_position; }
    CVeskModuleEffectBase* GetEffectModule() override { return &m_effect; }
    CVeskModuleBehaviorBase* GetBehaviorModule() override { return &m_behavior; }
    CVeskModuleStatusBase* GetStatusModule() override { return &m_status; }
    using CVeskDataBase::GetActionModule;
    using CVeskDataBase::GetPositionModule;
    using CVeskDataBase::GetStatusModule;

    // Declared first, so it is built before the other modules and destroyed after them.
    S m_status;
    A m_action;
    C m_collision;
    I m_input;
    M m_model;
    Mo m_motion;
    P m_position;
    E m_effect;
    B m_behavior;
};
