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
        "motionDef", r.motionDefSelector)("jobRow", r.jobRow)("startLevel", r.startLevel)("modelScale", r.modelScale)(
        "smallIcon", r.smallIcon);
}

void AssignFields(CActorFixData& r, FieldAssigner& f) {
    f("id", r.id)("family", r.familyId)("icon", r.icon)("windowStyle", r.windowStyle);
}

} // namespace datagen
