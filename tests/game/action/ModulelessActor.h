/*
 * Answers null from each module getter of CVeskDataBase. A test derives from it and overrides only
 * the getters of the modules its actor has, so code under test finds the other modules absent
 * unless the test supplies them.
 */
#pragma once
// An actor shell with no modules: a test's actor overrides only the modules it carries.
#include "game/action/core/DataBase.h"

class ModulelessActor : public CVeskDataBase {
public:
    CVeskModuleActionBase* GetActionModule() override { return nullptr; }
    CVeskModuleCollisionBase* GetCollisionModule() override { return nullptr; }
    CVeskModuleInputBase* GetInputModule() override { return nullptr; }
    CVeskModuleModelBase* GetModelModule() override { return nullptr; }
    CVeskModuleMotionBase* GetMotionModule() override { return nullptr; }
    CVeskModulePositionBase* GetPositionModule() override { return nullptr; }
    CVeskModuleEffectBase* GetEffectModule() override { return nullptr; }
    CVeskModuleBehaviorBase* GetBehaviorModule() override { return nullptr; }
    CVeskModuleStatusBase* GetStatusModule() override { return nullptr; }
};
