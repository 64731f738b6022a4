#include "tools/datagen/RecordFields.h"

namespace datagen {

void AssignFields(CItemFixData& r, FieldAssigner& f) {
    f("id", r.id)("sortOrder", r.sortOrder)("purchasePrice", r.purchasePrice)("salePrice", r.salePrice)(
        "battleScenarioId", r.battleScenarioId)("bag", r.bag)("rank", r.rank);
}

void AssignFields(CAllyMonsterData& r, FieldAssigner& f) {
    f("id", r.id)("maxHp", r.maxHp)("attack", r.stats[0])("defence", r.stats[1])("speed", r.stats[2])("category",
                                                                                                    r.category);
}

void AssignFields(CFamilyData& r, FieldAssigner& f) {
    f("id", r.id)("weapon", r.weaponIds[0])("guard", r.guardId)("bodyModel", r.bodyModelId)("personal", r.personalId)(
        "motionDef", r.motionDefSelector)("battleMotion", r.battleMotionCategory)("jobRow", r.jobRow)("startLevel", r.startLevel)("modelScale", r.modelScale)(
        "smallIcon", r.smallIcon);
}

void AssignFields(CMoviecapFixData& r, FieldAssigner& f) {
    f("start", r.startTime)("end", r.endTime)("movie", r.movie)("version", r.versionFilter);
}

void AssignFields(CActorFixData& r, FieldAssigner& f) {
    f("id", r.id)("family", r.familyId)("icon", r.icon)("windowStyle", r.windowStyle);
}

void AssignFields(CTownEventData& r, FieldAssigner& f) {
    f("id", r.id)("slot", r.progressSlot)("lowest", r.lowestValue)("limit", r.endValue)("conditionSet", r.conditionGroup)(
        "actionSet", r.effectGroup);
}

void AssignFields(CTownConditionData& r, FieldAssigner& f) {
    f("id", r.id)("set", r.group)("kind", r.kind)("a", r.arguments[0])("b", r.arguments[1]);
}

void AssignFields(CTownEffectData& r, FieldAssigner& f) {
    f("id", r.id)("set", r.group)("kind", r.kind)("p0", r.arguments[0])("p1", r.arguments[1])("p2", r.arguments[2])(
        "p3", r.arguments[3])("p4", r.arguments[4])("p5", r.arguments[5]);
}

void AssignFields(CBtlSnFixData& r, FieldAssigner& f) {
    f("id", r.id)("fileNumber", r.fileNumber)("stage", r.stageNumber)("type", r.type)("music", r.music);
}

void AssignFields(CMonsterData& r, FieldAssigner& f) {
    f("id", r.id)("maxHp", r.maxHp)("heightMin", r.words[11 - 4])("heightMax", r.words[12 - 4]);
}

void AssignFields(CBodyModelResourceData& r, FieldAssigner& f) {
    f("id", r.id)("model", r.firstModelRef)("texture", r.secondModelRef)("secondaryMotion0", r.resourceSlots[0]);
}

} // namespace datagen
