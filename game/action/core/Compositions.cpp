/*
 * Turns a kind number into a concrete data object. Each numbered composition alias fixes one class
 * for nine slots, in the order action, collision, input, model, motion, position, effect, behavior
 * and status. A kind first goes through the kind table to a row number, and that row supplies both
 * a constructor function and the byte size of the same class. The default factory exposes these
 * two answers; it builds in memory the caller brings rather than allocating it, so the size has to
 * be asked for before construction. The tables are constant, so nothing here changes at run time.
 */
#include "game/action/core/Compositions.h"

#include "game/action/actions/ActionModules.h"
#include "game/action/actions/ModuleClasses.h"
#include "game/action/core/DataTmpl.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/model/ModelModifyTmpl.h"
#include "game/action/model/ModelModules.h"

#include <new>

namespace {

// The template instances the rows name, by the labels of the kinds' table.
using PadView = CVeskModuleInputPadViewTmpl<CVeskModuleInputPad>;
// The parameters stand in a different order from the arguments of CVeskModuleModelModifyTmpl:
// RtRig comes last here, where a default argument is allowed, and the alias moves it back to
// second place. Only ModifyC gives a fifth argument, so ModifyA, ModifyB and their parts forms get
// CVeskFuncModelRtRigBase. For ModifyC the template receives CVeskModuleModel,
// CVeskFuncModelRtRig, CVeskFuncModelFbIkBase, CVeskFuncModelIkBase and
// CVeskFuncModelAdjustBouncingBreasts, in that order. A new alias must follow the order of this
// line, not that of the template behind it.
template <class Model, class FbIk, class Ik, class Adjust, class RtRig = CVeskFuncModelRtRigBase>
using Modify = CVeskModuleModelModifyTmpl<Model, RtRig, FbIk, Ik, Adjust>;
using ModifyA = Modify<CVeskModuleModel, CVeskFuncModelFbIkBase, CVeskFuncModelIk, CVeskFuncModelAdjustBouncingBreasts>;
using ModifyPartsA =
    Modify<CVeskModuleModelParts, CVeskFuncModelFbIkBase, CVeskFuncModelIk, CVeskFuncModelAdjustBouncingBreasts>;
using ModifyB = Modify<CVeskModuleModel, CVeskFuncModelFbIkCommon, CVeskFuncModelIkBase, CVeskFuncModelAdjustBase>;
using ModifyPartsB =
    Modify<CVeskModuleModelParts, CVeskFuncModelFbIkCommon, CVeskFuncModelIkBase, CVeskFuncModelAdjustBase>;
using ModifyC = Modify<CVeskModuleModel, CVeskFuncModelFbIkBase, CVeskFuncModelIkBase,
                       CVeskFuncModelAdjustBouncingBreasts, CVeskFuncModelRtRig>;
using WeaponMdlParts = CVeskModuleModelModifyWeaponTmpl<CVeskModuleModel, CVeskFuncModelMdlParts>;
using WeaponGrip = CVeskModuleModelModifyWeaponTmpl<CVeskModuleModel, CVeskFuncModelGrip>;
using WeaponPartsGrip = CVeskModuleModelModifyWeaponTmpl<CVeskModuleModelParts, CVeskFuncModelGrip>;
using HeightMCol = CVeskModulePositionHeightTmpl<CVeskModulePositionMCol, CVeskFuncPositionHeight>;
using HeightTrans = CVeskModulePositionHeightTmpl<CVeskModulePositionTrans, CVeskFuncPositionHeight>;
using HeightBase = CVeskModulePositionHeightTmpl<CVeskModulePositionBase, CVeskFuncPositionHeight>;
using HeightCol = CVeskModulePositionHeightTmpl<CVeskModulePositionCol, CVeskFuncPositionHeight>;
// Leaves two of the six arguments of CVeskModuleStatusUnitTmpl open, the model and the hit target,
// and pins the other four, so the four aliases below are the two-by-two choices of those. The rows
// pair a parts unit with a parts model class, as Composition1 does with UnitPartsA and
// ModifyPartsA; keep the two slots matched when adding one. Inside this template Model means the
// parameter, while in the composition rows the same word is the alias for CVeskModuleModel, which
// fills a different slot.
template <class Model, class HitTarget>
using Unit = CVeskModuleStatusUnitTmpl<CVeskFuncStatusParam, Model, CVeskFuncStatusWeapon, HitTarget,
                                       CVeskFuncStatusFightBase, CVeskFuncStatusTalkBase>;
using UnitA = Unit<CVeskFuncStatusModel, CVeskFuncStatusHitTarget>;
using UnitPartsA = Unit<CVeskFuncStatusPartsModel, CVeskFuncStatusHitTarget>;
using UnitB = Unit<CVeskFuncStatusModel, CVeskFuncStatusHitTargetBase>;
using UnitPartsB = Unit<CVeskFuncStatusPartsModel, CVeskFuncStatusHitTargetBase>;

// Every other module class by its name without the "CVeskModule" prefix.
using ActionAAD = CVeskModuleActionAAD;
using ActionAttraction = CVeskModuleActionAttraction;
using ActionBase = CVeskModuleActionBase;
using ActionBeam = CVeskModuleActionBeam;
using ActionBlowInvolve = CVeskModuleActionBlowInvolve;
using ActionBoomerang = CVeskModuleActionBoomerang;
using ActionBurningBird = CVeskModuleActionBurningBird;
using ActionCursor = CVeskModuleActionCursor;
using ActionCurveCharaChange = CVeskModuleActionCurveCharaChange;
using ActionCurveIO = CVeskModuleActionCurveIO;
using ActionDualBreaker = CVeskModuleActionDualBreaker;
using ActionFade = CVeskModuleActionFade;
using ActionFallArrow = CVeskModuleActionFallArrow;
using ActionHoming = CVeskModuleActionHoming;
using ActionItem = CVeskModuleActionItem;
using ActionLockOn = CVeskModuleActionLockOn;
using ActionMotMobInstance = CVeskModuleActionMotMobInstance;
using ActionMotNode = CVeskModuleActionMotNode;
using ActionMotNodeClone = CVeskModuleActionMotNodeClone;
using ActionMotNodeDisplay = CVeskModuleActionMotNodeDisplay;
using ActionMotNodePlayer = CVeskModuleActionMotNodePlayer;
using ActionMotNodeTalk = CVeskModuleActionMotNodeTalk;
using ActionMotNodeUnMoved = CVeskModuleActionMotNodeUnMoved;
using ActionMultiAttack = CVeskModuleActionMultiAttack;
using ActionOrbitalManeuver = CVeskModuleActionOrbitalManeuver;
using ActionReflectionClone = CVeskModuleActionReflectionClone;
using ActionRulerStone = CVeskModuleActionRulerStone;
using ActionThunderbolt = CVeskModuleActionThunderbolt;
using ActionTraceClone = CVeskModuleActionTraceClone;
using ActionTrapField = CVeskModuleActionTrapField;
using BehaviorArms = CVeskModuleBehaviorArms;
using BehaviorBase = CVeskModuleBehaviorBase;
using BehaviorNpc = CVeskModuleBehaviorNpc;
using BehaviorPc = CVeskModuleBehaviorPc;
using CollisionBase = CVeskModuleCollisionBase;
using CollisionPBPrim = CVeskModuleCollisionPBPrim;
using CollisionPoly = CVeskModuleCollisionPoly;
using CollisionPrim = CVeskModuleCollisionPrim;
using EffectArms = CVeskModuleEffectArms;
using EffectBase = CVeskModuleEffectBase;
using EffectBeam = CVeskModuleEffectBeam;
using EffectHuman = CVeskModuleEffectHuman;
using EffectItem = CVeskModuleEffectItem;
using EffectObject = CVeskModuleEffectObject;
using EffectSimple = CVeskModuleEffectSimple;
using EffectTrace = CVeskModuleEffectTrace;
using EffectWeapon = CVeskModuleEffectWeapon;
using Input = CVeskModuleInput;
using InputBase = CVeskModuleInputBase;
using InputSync = CVeskModuleInputSync;
using Model = CVeskModuleModel;
using ModelBase = CVeskModuleModelBase;
using ModelCopy = CVeskModuleModelCopy;
using ModelInstance = CVeskModuleModelInstance;
using ModelMobBillboard = CVeskModuleModelMobBillboard;
using ModelMobInstance = CVeskModuleModelMobInstance;
using ModelMobPartsInstance = CVeskModuleModelMobPartsInstance;
using ModelParts = CVeskModuleModelParts;
using ModelPartsCopy = CVeskModuleModelPartsCopy;
using ModelPartsInstance = CVeskModuleModelPartsInstance;
using Motion = CVeskModuleMotion;
using MotionBase = CVeskModuleMotionBase;
using MotionInter = CVeskModuleMotionInter;
using MotionMobInstance = CVeskModuleMotionMobInstance;
using MotionSimple = CVeskModuleMotionSimple;
using MotionSimpleInter = CVeskModuleMotionSimpleInter;
using PositionBase = CVeskModulePositionBase;
using PositionMot = CVeskModulePositionMot;
using PositionTrans = CVeskModulePositionTrans;
using PositionTransCeil = CVeskModulePositionTransCeil;
using StatusAnimal = CVeskModuleStatusAnimal;
using StatusArms = CVeskModuleStatusArms;
using StatusCloneUnit = CVeskModuleStatusCloneUnit;
using StatusCloneUnitMotionPair = CVeskModuleStatusCloneUnitMotionPair;
using StatusCloneUnitMotionPairParts = CVeskModuleStatusCloneUnitMotionPairParts;
using StatusCursor = CVeskModuleStatusCursor;
using StatusItem = CVeskModuleStatusItem;
using StatusMob = CVeskModuleStatusMob;
using StatusObject = CVeskModuleStatusObject;
using StatusRulerStone = CVeskModuleStatusRulerStone;
using WeaponTmplWpn = CVeskModuleStatusWeaponTmpl<CVeskFuncStatusWpnModel>;
using WeaponTmplPartsWpn = CVeskModuleStatusWeaponTmpl<CVeskFuncStatusPartsWpnModel>;
using FadeTmplModel = CVeskModuleStatusFadeTmpl<CVeskFuncStatusModel>;
using FadeTmplParts = CVeskModuleStatusFadeTmpl<CVeskFuncStatusPartsModel>;

// One row per composition, in the order of the kinds; kinds of a row share its class.
using Composition0 = CVeskDataTmpl<ActionMotNodePlayer, CollisionPBPrim, PadView, ModifyA, MotionInter, HeightMCol, EffectHuman, BehaviorPc, UnitA>;
using Composition1 = CVeskDataTmpl<ActionMotNodePlayer, CollisionPBPrim, PadView, ModifyPartsA, MotionInter, HeightMCol, EffectHuman, BehaviorPc, UnitPartsA>;
using Composition2 = CVeskDataTmpl<ActionMotNodePlayer, CollisionPBPrim, Input, ModifyA, MotionInter, HeightMCol, EffectHuman, BehaviorPc, UnitA>;
using Composition3 = CVeskDataTmpl<ActionMotNodeTalk, CollisionPBPrim, PadView, ModifyA, MotionInter, HeightMCol, EffectHuman, BehaviorNpc, UnitA>;
using Composition4 = CVeskDataTmpl<ActionMotNodeTalk, CollisionPBPrim, PadView, ModifyPartsA, MotionInter, HeightMCol, EffectHuman, BehaviorPc, UnitPartsA>;
using Composition5 = CVeskDataTmpl<ActionMotNodeTalk, CollisionPBPrim, Input, ModifyA, MotionInter, HeightMCol, EffectHuman, BehaviorNpc, UnitA>;
using Composition6 = CVeskDataTmpl<ActionMotNodeTalk, CollisionPBPrim, Input, ModifyPartsA, MotionInter, HeightMCol, EffectHuman, BehaviorNpc, UnitPartsA>;
using Composition7 = CVeskDataTmpl<ActionMotNode, CollisionPBPrim, InputSync, Model, Motion, HeightMCol, EffectArms, BehaviorArms, StatusArms>;
using Composition8 = CVeskDataTmpl<ActionMotNode, CollisionPBPrim, Input, Model, MotionInter, HeightMCol, EffectBase, BehaviorBase, StatusAnimal>;
using Composition9 = CVeskDataTmpl<ActionMotNode, CollisionPBPrim, Input, Model, MotionInter, HeightMCol, EffectHuman, BehaviorNpc, UnitA>;
using Composition10 = CVeskDataTmpl<ActionMotNode, CollisionPBPrim, Input, ModifyA, MotionInter, HeightMCol, EffectHuman, BehaviorNpc, UnitA>;
using Composition11 = CVeskDataTmpl<ActionMotNode, CollisionPBPrim, Input, ModifyPartsA, MotionInter, HeightMCol, EffectHuman, BehaviorNpc, UnitPartsA>;
using Composition12 = CVeskDataTmpl<ActionMotNode, CollisionPBPrim, Input, Model, MotionInter, HeightMCol, EffectHuman, BehaviorBase, UnitB>;
using Composition13 = CVeskDataTmpl<ActionMotNode, CollisionPBPrim, Input, ModifyB, MotionInter, HeightMCol, EffectHuman, BehaviorBase, UnitB>;
using Composition14 = CVeskDataTmpl<ActionMotNode, CollisionPBPrim, Input, ModelParts, MotionInter, HeightMCol, EffectHuman, BehaviorBase, UnitPartsB>;
using Composition15 = CVeskDataTmpl<ActionMotNode, CollisionPBPrim, Input, ModifyPartsB, MotionInter, HeightMCol, EffectHuman, BehaviorBase, UnitPartsB>;
using Composition16 = CVeskDataTmpl<ActionMotNodeUnMoved, CollisionPBPrim, Input, ModelInstance, Motion, HeightMCol, EffectBase, BehaviorBase, UnitB>;
using Composition17 = CVeskDataTmpl<ActionMotNodeUnMoved, CollisionPBPrim, Input, ModelPartsInstance, Motion, HeightMCol, EffectBase, BehaviorBase, UnitPartsB>;
using Composition18 = CVeskDataTmpl<ActionMotNodeDisplay, CollisionBase, Input, Model, MotionInter, PositionMot, EffectBase, BehaviorBase, UnitA>;
using Composition19 = CVeskDataTmpl<ActionMotNodeDisplay, CollisionBase, Input, ModelParts, MotionInter, PositionMot, EffectBase, BehaviorBase, UnitPartsA>;
using Composition20 = CVeskDataTmpl<ActionMotNodeClone, CollisionBase, InputSync, ModifyC, MotionInter, HeightMCol, EffectHuman, BehaviorBase, StatusCloneUnit>;
using Composition21 = CVeskDataTmpl<ActionMotNodeClone, CollisionBase, InputBase, Model, MotionInter, HeightMCol, EffectHuman, BehaviorBase, StatusCloneUnit>;
using Composition22 = CVeskDataTmpl<ActionMotNodeClone, CollisionBase, InputBase, ModelParts, MotionInter, HeightMCol, EffectHuman, BehaviorBase, StatusCloneUnit>;
using Composition23 = CVeskDataTmpl<ActionTraceClone, CollisionBase, InputBase, Model, MotionInter, HeightMCol, EffectTrace, BehaviorBase, StatusCloneUnit>;
using Composition24 = CVeskDataTmpl<ActionTraceClone, CollisionBase, InputBase, Model, MotionInter, HeightMCol, EffectHuman, BehaviorBase, StatusCloneUnit>;
using Composition25 = CVeskDataTmpl<ActionTraceClone, CollisionBase, InputBase, ModelParts, MotionInter, HeightMCol, EffectHuman, BehaviorBase, StatusCloneUnit>;
using Composition26 = CVeskDataTmpl<ActionReflectionClone, CollisionBase, InputBase, ModelBase, MotionBase, HeightMCol, EffectBase, BehaviorBase, StatusCloneUnit>;
using Composition27 = CVeskDataTmpl<ActionMotNodeClone, CollisionBase, InputBase, Model, MotionInter, HeightMCol, EffectHuman, BehaviorBase, StatusCloneUnitMotionPair>;
using Composition28 = CVeskDataTmpl<ActionMotNodeClone, CollisionBase, InputBase, ModelParts, MotionInter, HeightMCol, EffectHuman, BehaviorBase, StatusCloneUnitMotionPairParts>;
using Composition29 = CVeskDataTmpl<ActionFade, CollisionBase, InputBase, ModelCopy, MotionBase, PositionBase, EffectBase, BehaviorBase, FadeTmplModel>;
using Composition30 = CVeskDataTmpl<ActionFade, CollisionBase, InputBase, ModelPartsCopy, MotionBase, PositionBase, EffectBase, BehaviorBase, FadeTmplParts>;
using Composition31 = CVeskDataTmpl<ActionMotMobInstance, CollisionBase, InputBase, ModelMobInstance, MotionMobInstance, PositionBase, EffectBase, BehaviorBase, StatusMob>;
using Composition32 = CVeskDataTmpl<ActionMotMobInstance, CollisionBase, InputBase, ModelMobPartsInstance, MotionMobInstance, PositionBase, EffectBase, BehaviorBase, StatusMob>;
using Composition33 = CVeskDataTmpl<ActionMotMobInstance, CollisionBase, InputBase, ModelMobBillboard, MotionMobInstance, PositionBase, EffectBase, BehaviorBase, StatusMob>;
using Composition34 = CVeskDataTmpl<ActionBase, CollisionBase, InputBase, WeaponMdlParts, MotionBase, PositionBase, EffectWeapon, BehaviorBase, WeaponTmplWpn>;
using Composition35 = CVeskDataTmpl<ActionBase, CollisionBase, InputBase, WeaponGrip, MotionBase, PositionBase, EffectWeapon, BehaviorBase, WeaponTmplWpn>;
using Composition36 = CVeskDataTmpl<ActionBase, CollisionBase, InputBase, WeaponMdlParts, MotionSimpleInter, PositionBase, EffectWeapon, BehaviorBase, WeaponTmplWpn>;
using Composition37 = CVeskDataTmpl<ActionBase, CollisionBase, InputBase, ModelParts, MotionBase, PositionBase, EffectWeapon, BehaviorBase, WeaponTmplPartsWpn>;
using Composition38 = CVeskDataTmpl<ActionBase, CollisionBase, InputBase, WeaponPartsGrip, MotionBase, PositionBase, EffectWeapon, BehaviorBase, WeaponTmplPartsWpn>;
using Composition39 = CVeskDataTmpl<ActionBase, CollisionBase, InputBase, ModelParts, MotionSimpleInter, PositionBase, EffectWeapon, BehaviorBase, WeaponTmplPartsWpn>;
using Composition40 = CVeskDataTmpl<ActionBase, CollisionBase, InputBase, ModelInstance, MotionBase, PositionBase, EffectBase, BehaviorBase, WeaponTmplWpn>;
using Composition41 = CVeskDataTmpl<ActionBase, CollisionBase, InputBase, Model, MotionBase, PositionBase, EffectBase, BehaviorBase, WeaponTmplWpn>;
using Composition42 = CVeskDataTmpl<ActionAAD, CollisionPrim, InputBase, ModelBase, MotionBase, PositionTransCeil, EffectObject, BehaviorBase, StatusObject>;
using Composition43 = CVeskDataTmpl<ActionAAD, CollisionPrim, InputBase, ModelBase, MotionBase, HeightTrans, EffectObject, BehaviorBase, StatusObject>;
using Composition44 = CVeskDataTmpl<ActionAAD, CollisionPrim, InputBase, Model, MotionBase, PositionTransCeil, EffectObject, BehaviorBase, StatusObject>;
using Composition45 = CVeskDataTmpl<ActionAAD, CollisionPrim, InputBase, Model, MotionBase, HeightTrans, EffectObject, BehaviorBase, StatusObject>;
using Composition46 = CVeskDataTmpl<ActionAAD, CollisionPrim, InputBase, Model, MotionSimple, PositionTransCeil, EffectObject, BehaviorBase, StatusObject>;
using Composition47 = CVeskDataTmpl<ActionAAD, CollisionPrim, InputBase, Model, MotionSimple, HeightTrans, EffectObject, BehaviorBase, StatusObject>;
using Composition48 = CVeskDataTmpl<ActionAAD, CollisionBase, InputBase, ModelBase, MotionBase, PositionTrans, EffectObject, BehaviorBase, StatusObject>;
using Composition49 = CVeskDataTmpl<ActionAAD, CollisionBase, InputBase, ModelBase, MotionBase, HeightTrans, EffectObject, BehaviorBase, StatusObject>;
using Composition50 = CVeskDataTmpl<ActionAAD, CollisionBase, InputBase, Model, MotionBase, PositionTrans, EffectObject, BehaviorBase, StatusObject>;
using Composition51 = CVeskDataTmpl<ActionAAD, CollisionBase, InputBase, Model, MotionBase, HeightTrans, EffectObject, BehaviorBase, StatusObject>;
using Composition52 = CVeskDataTmpl<ActionAAD, CollisionBase, InputBase, Model, MotionSimple, PositionTrans, EffectObject, BehaviorBase, StatusObject>;
using Composition53 = CVeskDataTmpl<ActionAAD, CollisionBase, InputBase, Model, MotionSimple, HeightTrans, EffectObject, BehaviorBase, StatusObject>;
using Composition54 = CVeskDataTmpl<ActionAttraction, CollisionBase, InputBase, ModelBase, MotionBase, PositionTransCeil, EffectObject, BehaviorBase, StatusObject>;
using Composition55 = CVeskDataTmpl<ActionAAD, CollisionPoly, InputBase, ModelBase, MotionBase, PositionTrans, EffectObject, BehaviorBase, StatusObject>;
using Composition56 = CVeskDataTmpl<ActionBoomerang, CollisionPrim, InputBase, Model, MotionSimpleInter, PositionTransCeil, EffectObject, BehaviorBase, StatusObject>;
using Composition57 = CVeskDataTmpl<ActionHoming, CollisionPrim, InputBase, ModelBase, MotionBase, PositionTransCeil, EffectObject, BehaviorBase, StatusObject>;
using Composition58 = CVeskDataTmpl<ActionBlowInvolve, CollisionPrim, InputBase, ModelBase, MotionBase, PositionTransCeil, EffectObject, BehaviorBase, StatusObject>;
using Composition59 = CVeskDataTmpl<ActionBeam, CollisionPrim, InputBase, ModelBase, MotionBase, HeightTrans, EffectBeam, BehaviorBase, StatusObject>;
using Composition60 = CVeskDataTmpl<ActionBurningBird, CollisionPrim, InputBase, ModelBase, MotionBase, PositionTransCeil, EffectObject, BehaviorBase, StatusObject>;
using Composition61 = CVeskDataTmpl<ActionDualBreaker, CollisionPrim, InputBase, Model, MotionSimpleInter, PositionTransCeil, EffectObject, BehaviorBase, StatusObject>;
using Composition62 = CVeskDataTmpl<ActionTrapField, CollisionPrim, InputBase, ModelBase, MotionBase, PositionTransCeil, EffectObject, BehaviorBase, StatusObject>;
using Composition63 = CVeskDataTmpl<ActionMultiAttack, CollisionPrim, InputBase, ModelBase, MotionBase, PositionTransCeil, EffectObject, BehaviorBase, StatusObject>;
using Composition64 = CVeskDataTmpl<ActionAttraction, CollisionPrim, InputBase, ModelBase, MotionBase, PositionTransCeil, EffectObject, BehaviorBase, StatusObject>;
using Composition65 = CVeskDataTmpl<ActionThunderbolt, CollisionPrim, InputBase, ModelBase, MotionBase, PositionTransCeil, EffectObject, BehaviorBase, StatusObject>;
using Composition66 = CVeskDataTmpl<ActionLockOn, CollisionBase, InputBase, ModelBase, MotionBase, PositionTransCeil, EffectBase, BehaviorBase, StatusObject>;
using Composition67 = CVeskDataTmpl<ActionFallArrow, CollisionBase, InputBase, ModelBase, MotionBase, PositionTransCeil, EffectSimple, BehaviorBase, StatusObject>;
using Composition68 = CVeskDataTmpl<ActionOrbitalManeuver, CollisionPrim, InputBase, ModelBase, MotionBase, PositionTransCeil, EffectObject, BehaviorBase, StatusObject>;
using Composition69 = CVeskDataTmpl<ActionRulerStone, CollisionPBPrim, InputBase, Model, MotionBase, HeightBase, EffectBase, BehaviorBase, StatusRulerStone>;
using Composition70 = CVeskDataTmpl<ActionCurveIO, CollisionBase, InputBase, ModelBase, MotionBase, HeightBase, EffectSimple, BehaviorBase, StatusObject>;
using Composition71 = CVeskDataTmpl<ActionCurveCharaChange, CollisionBase, InputBase, ModelBase, MotionBase, HeightBase, EffectSimple, BehaviorBase, StatusObject>;
using Composition72 = CVeskDataTmpl<ActionItem, CollisionPBPrim, InputBase, Model, MotionBase, HeightCol, EffectItem, BehaviorBase, StatusItem>;
using Composition73 = CVeskDataTmpl<ActionCursor, CollisionBase, InputBase, Model, MotionBase, HeightBase, EffectSimple, BehaviorBase, StatusCursor>;
using Composition74 = CVeskDataTmpl<ActionItem, CollisionPBPrim, InputBase, ModelInstance, MotionBase, HeightBase, EffectItem, BehaviorBase, StatusItem>;

// Gives every composition class the same plain function signature, which is what lets different
// template instances sit in one table. The conversion from T* to CVeskDataBase* happens here,
// while T is still known. Use the returned pointer from then on instead of casting block, because
// the language does not promise that a base subobject starts at the address of the whole object.
template <class T>
CVeskDataBase* ConstructComposition(void* block) {
    // Placement new builds the object in memory the caller already holds, so block must be
    // non-null, at least sizeof(T) bytes long and aligned for T. Nothing is allocated here, so the
    // object's life ends with a destructor call and the caller releases the memory by the means it
    // was obtained with. T stands without parentheses, so a member that no constructor or
    // initialiser sets has an indeterminate value; earlier contents of the block are not to be
    // relied on.
    return new (block) T;
}

// Pairs the two facts needed to create a composition once its type is no longer known: how to
// build it and how much room it takes. Both must come from the same class; a size taken from a
// smaller one would let the constructor write past the end of the block. Alignment is not
// recorded, so the memory has to suit the class without any hint from here.
struct SCompositionRow {
    CVeskDataBase* (*construct)(void* block);
    std::size_t size;
};

// A row's position is its identity: entry n names the composition numbered n, and the values of
// kCompositionOfKind are positions in this array. Inserting or removing a row in the middle shifts
// those after it, and kinds would silently get another class, since the rows have one common type
// and the compiler cannot see the mismatch. The length is deduced, 75 rows numbered 0 to 74, and
// no lookup checks against it, so the largest number in the kind table must stay below it. A row
// appended at the end becomes 75 and disturbs nothing.
const SCompositionRow kCompositionRows[] = {
    {&ConstructComposition<Composition0>, sizeof(Composition0)},
    {&ConstructComposition<Composition1>, sizeof(Composition1)},
    {&ConstructComposition<Composition2>, sizeof(Composition2)},
    {&ConstructComposition<Composition3>, sizeof(Composition3)},
    {&ConstructComposition<Composition4>, sizeof(Composition4)},
    {&ConstructComposition<Composition5>, sizeof(Composition5)},
    {&ConstructComposition<Composition6>, sizeof(Composition6)},
    {&ConstructComposition<Composition7>, sizeof(Composition7)},
    {&ConstructComposition<Composition8>, sizeof(Composition8)},
    {&ConstructComposition<Composition9>, sizeof(Composition9)},
    {&ConstructComposition<Composition10>, sizeof(Composition10)},
    {&ConstructComposition<Composition11>, sizeof(Composition11)},
    {&ConstructComposition<Composition12>, sizeof(Composition12)},
    {&ConstructComposition<Composition13>, sizeof(Composition13)},
    {&ConstructComposition<Composition14>, sizeof(Composition14)},
    {&ConstructComposition<Composition15>, sizeof(Composition15)},
    {&ConstructComposition<Composition16>, sizeof(Composition16)},
    {&ConstructComposition<Composition17>, sizeof(Composition17)},
    {&ConstructComposition<Composition18>, sizeof(Composition18)},
    {&ConstructComposition<Composition19>, sizeof(Composition19)},
    {&ConstructComposition<Composition20>, sizeof(Composition20)},
    {&ConstructComposition<Composition21>, sizeof(Composition21)},
    {&ConstructComposition<Composition22>, sizeof(Composition22)},
    {&ConstructComposition<Composition23>, sizeof(Composition23)},
    {&ConstructComposition<Composition24>, sizeof(Composition24)},
    {&ConstructComposition<Composition25>, sizeof(Composition25)},
    {&ConstructComposition<Composition26>, sizeof(Composition26)},
    {&ConstructComposition<Composition27>, sizeof(Composition27)},
    {&ConstructComposition<Composition28>, sizeof(Composition28)},
    {&ConstructComposition<Composition29>, sizeof(Composition29)},
    {&ConstructComposition<Composition30>, sizeof(Composition30)},
    {&ConstructComposition<Composition31>, sizeof(Composition31)},
    {&ConstructComposition<Composition32>, sizeof(Composition32)},
    {&ConstructComposition<Composition33>, sizeof(Composition33)},
    {&ConstructComposition<Composition34>, sizeof(Composition34)},
    {&ConstructComposition<Composition35>, sizeof(Composition35)},
    {&ConstructComposition<Composition36>, sizeof(Composition36)},
    {&ConstructComposition<Composition37>, sizeof(Composition37)},
    {&ConstructComposition<Composition38>, sizeof(Composition38)},
    {&ConstructComposition<Composition39>, sizeof(Composition39)},
    {&ConstructComposition<Composition40>, sizeof(Composition40)},
    {&ConstructComposition<Composition41>, sizeof(Composition41)},
    {&ConstructComposition<Composition42>, sizeof(Composition42)},
    {&ConstructComposition<Composition43>, sizeof(Composition43)},
    {&ConstructComposition<Composition44>, sizeof(Composition44)},
    {&ConstructComposition<Composition45>, sizeof(Composition45)},
    {&ConstructComposition<Composition46>, sizeof(Composition46)},
    {&ConstructComposition<Composition47>, sizeof(Composition47)},
    {&ConstructComposition<Composition48>, sizeof(Composition48)},
    {&ConstructComposition<Composition49>, sizeof(Composition49)},
    {&ConstructComposition<Composition50>, sizeof(Composition50)},
    {&ConstructComposition<Composition51>, sizeof(Composition51)},
    {&ConstructComposition<Composition52>, sizeof(Composition52)},
    {&ConstructComposition<Composition53>, sizeof(Composition53)},
    {&ConstructComposition<Composition54>, sizeof(Composition54)},
    {&ConstructComposition<Composition55>, sizeof(Composition55)},
    {&ConstructComposition<Composition56>, sizeof(Composition56)},
    {&ConstructComposition<Composition57>, sizeof(Composition57)},
    {&ConstructComposition<Composition58>, sizeof(Composition58)},
    {&ConstructComposition<Composition59>, sizeof(Composition59)},
    {&ConstructComposition<Composition60>, sizeof(Composition60)},
    {&ConstructComposition<Composition61>, sizeof(Composition61)},
    {&ConstructComposition<Composition62>, sizeof(Composition62)},
    {&ConstructComposition<Composition63>, sizeof(Composition63)},
    {&ConstructComposition<Composition64>, sizeof(Composition64)},
    {&ConstructComposition<Composition65>, sizeof(Composition65)},
    {&ConstructComposition<Composition66>, sizeof(Composition66)},
    {&ConstructComposition<Composition67>, sizeof(Composition67)},
    {&ConstructComposition<Composition68>, sizeof(Composition68)},
    {&ConstructComposition<Composition69>, sizeof(Composition69)},
    {&ConstructComposition<Composition70>, sizeof(Composition70)},
    {&ConstructComposition<Composition71>, sizeof(Composition71)},
    {&ConstructComposition<Composition72>, sizeof(Composition72)},
    {&ConstructComposition<Composition73>, sizeof(Composition73)},
    {&ConstructComposition<Composition74>, sizeof(Composition74)},
};

// The composition row of each kind 0..80; -1 for kind 24, which has none.
constexpr std::int8_t kCompositionOfKind[81] = {
    0, 1, 2, 0, 1, 3, 4, 5, 6, 7, 7, 8,
    9, 10, 11, 11, 12, 13, 14, 15, 16, 17, 18, 19,
    -1, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
    31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
    43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54,
    55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66,
    67, 68, 69, 70, 71, 72, 73, 72, 74,
};

// The construct half of the factory. The class built is the one whose size SizeOfDefault reports
// for the same kind, because both go through GetCompositionIndex and read one row; block must
// therefore have at least that size. Kind 3 shares row 0 with kind 0, so both give a Composition0
// object. The kind itself is not passed on to the constructor, so whoever needs to tell the two
// apart has to record it separately.
CVeskDataBase* ConstructDefault(std::int32_t kind, void* block) {
    // The index stays signed because the answer is also the failure signal: 0 to 74 for a row, -1
    // for none. Do not index the rows by kind directly: kind 25 gives 20 here, as four shared rows
    // and the gap at 24 have by then moved the two numberings five apart.
    const std::int32_t row = GetCompositionIndex(kind);
    // The test has to come before the table access, since -1 would read in front of the first row.
    // On that path null is returned and block is left untouched, so memory obtained beforehand is
    // still the caller's to release. The result must be checked before use even for a kind inside
    // the accepted range, because kind 24 ends here too.
    return row < 0 ? nullptr : kCompositionRows[row].construct(block);
}

// The size half of the factory, to be asked first, as construction needs a block that already has
// this size. The answer holds for one kind: the classes are made of different modules, so a size
// found for one kind must not serve another unless both share a row, as kinds 9 and 10 share row
// 7. A block meant to be reused for changing kinds needs the largest of the sizes concerned.
std::size_t SizeOfDefault(std::int32_t kind) {
    // Using the same lookup as ConstructDefault is what keeps size and class in step: kind 79
    // leads both functions to row 72, the row of kind 77, and so to the size and the constructor
    // of Composition72. Remapping a kind in the table therefore changes both answers at once.
    const std::int32_t row = GetCompositionIndex(kind);
    // Zero cannot be mistaken for a real size, because sizeof of a class is at least 1, so it
    // clearly marks a kind with no composition. A caller should stop there rather than request an
    // empty block, as constructing that kind would give null anyway.
    return row < 0 ? 0 : kCompositionRows[row].size;
}

// Joins the two functions into the value handed out by GetDefaultActorFactory. They belong
// together: replacing just one would let the reported size and the class built come from different
// sources. The object has static storage, so although its name is hidden in the unnamed namespace,
// a reference to it can be passed out and stays valid after the call.
const SActorFactory kDefaultActorFactory = {&ConstructDefault, &SizeOfDefault};

} // namespace

// Resolves a kind in two steps, a range check and then the table, and answers -1 for both ways of
// having no composition: a number outside 0 to 80, and kind 24 inside it. Callers thus need one
// test for both. Several kinds can give the same index, for example 14 and 15 both give 11, so an
// index cannot be turned back into a kind.
std::int32_t GetCompositionIndex(std::int32_t kind) {
    // Both ends need the check because kind is signed: -1 or 81 would otherwise read outside the
    // table. The bound 80 and the array size 81 are tied, so adding kind 81 takes a new entry, a
    // size of 82 and a bound of 81. If the bound is left behind, the new kind is answered with -1.
    // If size and bound grow but the entry is forgotten, the language fills it with 0, and the
    // kind silently becomes Composition0.
    if (kind < 0 || kind > 80) return -1;
    // The int8_t entry widens to int32_t with its sign, so kind 24 comes out as -1 and the row < 0
    // test of the callers catches it; in an unsigned byte it would read 255 and pass for a row.
    // The narrow type also sets a ceiling of 127 on row numbers, above the present 74.
    return kCompositionOfKind[kind];
}

// Returns a reference to one constant object, so repeated calls give the same address and the
// caller has nothing to release. Through it a kind such as 80 first gives the size of
// Composition74 and then, in a suitable block of that size, the object itself.
const SActorFactory& GetDefaultActorFactory() { return kDefaultActorFactory; }
