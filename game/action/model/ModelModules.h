#pragma once
// The model and motion module classes of the actor kinds, with the model function
// objects the modifying templates combine. The model modules' behaviour comes with the
// model work.
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/MotionModuleInter.h"

class CVeskModuleModel : public CVeskModuleModelBase {};
class CVeskModuleModelParts : public CVeskModuleModelBase {};
class CVeskModuleModelInstance : public CVeskModuleModel {};
class CVeskModuleModelPartsInstance : public CVeskModuleModelParts {};
class CVeskModuleModelCopy : public CVeskModuleModel {};
class CVeskModuleModelPartsCopy : public CVeskModuleModelParts {};
class CVeskModuleModelMobInstance : public CVeskModuleModel {};
class CVeskModuleModelMobPartsInstance : public CVeskModuleModelParts {};
class CVeskModuleModelMobBillboard : public CVeskModuleModel {};

class CVeskFuncModelRtRigBase {
public:
    virtual ~CVeskFuncModelRtRigBase() = default;
};
class CVeskFuncModelFbIkBase {
public:
    virtual ~CVeskFuncModelFbIkBase() = default;
};
class CVeskFuncModelIkBase {
public:
    virtual ~CVeskFuncModelIkBase() = default;
};
class CVeskFuncModelAdjustBase {
public:
    virtual ~CVeskFuncModelAdjustBase() = default;
};
class CVeskFuncModelMdlParts {
public:
    virtual ~CVeskFuncModelMdlParts() = default;
};
class CVeskFuncModelGrip {
public:
    virtual ~CVeskFuncModelGrip() = default;
};
class CVeskFuncModelRtRig : public CVeskFuncModelRtRigBase {};
class CVeskFuncModelFbIkCommon : public CVeskFuncModelFbIkBase {};
class CVeskFuncModelIk : public CVeskFuncModelIkBase {};
class CVeskFuncModelAdjustBouncingBreasts : public CVeskFuncModelAdjustBase {};

template <class Model, class RtRig, class FbIk, class Ik, class Adjust>
class CVeskModuleModelModifyTmpl : public Model {
public:
    RtRig m_rtRig;
    FbIk m_fbIk;
    Ik m_ik;
    Adjust m_adjust;
};
template <class Model, class Weapon>
class CVeskModuleModelModifyWeaponTmpl : public Model {
public:
    Weapon m_weapon;
};

