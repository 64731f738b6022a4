#pragma once
// The collision, input, position, effect and behaviour module classes of the actor
// kinds. Their behaviour comes with their own work; until then each keeps the base's.
#include "game/action/actions/ModuleBases.h"

class CVeskModuleCollisionPrim : public CVeskModuleCollisionBase {};
class CVeskModuleCollisionPBPrim : public CVeskModuleCollisionPrim {};
class CVeskModuleCollisionPoly : public CVeskModuleCollisionBase {};

class CVeskModuleInput : public CVeskModuleInputBase {};
class CVeskModuleInputSync : public CVeskModuleInput {};
class CVeskModuleInputPad : public CVeskModuleInputSync {};
template <class Pad>
class CVeskModuleInputPadViewTmpl : public Pad {};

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

class CVeskModuleEffectHuman : public CVeskModuleEffectBase {};
class CVeskModuleEffectArms : public CVeskModuleEffectBase {};
class CVeskModuleEffectTrace : public CVeskModuleEffectBase {};
class CVeskModuleEffectWeapon : public CVeskModuleEffectBase {};
class CVeskModuleEffectObject : public CVeskModuleEffectBase {};
class CVeskModuleEffectBeam : public CVeskModuleEffectBase {};
class CVeskModuleEffectSimple : public CVeskModuleEffectBase {};
class CVeskModuleEffectItem : public CVeskModuleEffectBase {};

class CVeskModuleBehaviorPc : public CVeskModuleBehaviorBase {};
class CVeskModuleBehaviorNpc : public CVeskModuleBehaviorBase {};
class CVeskModuleBehaviorArms : public CVeskModuleBehaviorBase {};
