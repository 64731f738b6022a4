#pragma once
// The collision, input, position, effect and behaviour module classes of the actor
// kinds. Their behaviour comes with their own work; until then each keeps the base's.
#include "game/action/actions/ModuleBases.h"
#include "game/action/effect/EffectModules.h"
#include "game/action/input/InputModules.h"

class CVeskModuleCollisionPrim : public CVeskModuleCollisionBase {};
class CVeskModuleCollisionPBPrim : public CVeskModuleCollisionPrim {};
class CVeskModuleCollisionPoly : public CVeskModuleCollisionBase {};


class CVeskModulePositionMot : public CVeskModulePositionBase {};
class CVeskModulePositionTrans : public CVeskModulePositionBase {};
class CVeskModulePositionTransCeil : public CVeskModulePositionTrans {};
class CVeskModulePositionCol : public CVeskModulePositionBase {};
class CVeskModulePositionMCol : public CVeskModulePositionCol {};
class CVeskFuncPositionHeight {
public:
    virtual ~CVeskFuncPositionHeight() = default;
};
template <class Position, class Height>
class CVeskModulePositionHeightTmpl : public Position {
public:
    Height m_height;
};


class CVeskModuleBehaviorPc : public CVeskModuleBehaviorBase {};
class CVeskModuleBehaviorNpc : public CVeskModuleBehaviorBase {};
class CVeskModuleBehaviorArms : public CVeskModuleBehaviorBase {};
