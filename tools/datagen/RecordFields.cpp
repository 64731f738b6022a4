/*
 * Binds source column names to record members, with one overload per record type, so the type of
 * the record passed in picks the set of columns. Each call on the FieldAssigner takes a name and a
 * member and is itself called again, which makes a chain run its pairs strictly from left to
 * right. A member without a pair is not filled here, and several column names differ from the
 * member they fill. The ResetSourceRecord overloads set starting values and have to run before the
 * fields are assigned, because they would overwrite assigned values.
 */
#include "tools/datagen/RecordFields.h"

namespace datagen {

void AssignFields(CItemFixData& r, FieldAssigner& f) {
    f("id", r.id)("sortOrder", r.sortOrder)("purchasePrice", r.purchasePrice)("salePrice", r.salePrice)(
        "battleScenarioId", r.battleScenarioId)("bag", r.bag)("rank", r.rank);
}

// The suffix picks the material slot across three parallel arrays: A is index 0 and B is index 1,
// so countB belongs to the id in materialB.
void AssignFields(CHermeticRecipeFixData& r, FieldAssigner& f) {
    f("id", r.id)("cost", r.cost)("bonusChance", r.bonusChance)("materialA", r.materialIds[0])("kindA", r.materialKinds[0])(
        "countA", r.materialCounts[0])("materialB", r.materialIds[1])("kindB", r.materialKinds[1])(
        "countB", r.materialCounts[1])("product", r.productAccessoryId);
}

void AssignFields(CAllyMonsterData& r, FieldAssigner& f) {
    f("id", r.id)("maxHp", r.maxHp)("attack", r.stats[0])("defence", r.stats[1])("speed", r.stats[2])("category",
                                                                                                    r.category);
}

void AssignFields(CFamilyData& r, FieldAssigner& f) {
    // The weapon column fills just the first element of weaponIds.
    f("id", r.id)("weapon", r.weaponIds[0])("guard", r.guardId)("bodyModel", r.bodyModelId)("personal", r.personalId)(
        "motionDef", r.motionDefSelector)("jobRow", r.jobRow)("startLevel", r.startLevel)("modelScale", r.modelScale)(
        "smallIcon", r.smallIcon)("battleMotion", r.battleMotionCategory)("sceneMotion", r.sceneMotionCategory);
}

void AssignFields(CPersonalFixData& r, FieldAssigner& f) {
    f("id", r.id)("family", r.familyId)("cameraDistance", r.cameraAmount);
}

void AssignFields(CMoviecapFixData& r, FieldAssigner& f) {
    // No id is bound for this record; start and end go to startTime and endTime as they stand, and
    // nothing here checks their order.
    f("start", r.startTime)("end", r.endTime)("movie", r.movie)("version", r.versionFilter);
}

void AssignFields(CCutInHelpFixData& r, FieldAssigner& f) {
    f("topic", r.topic)("layout", r.layout)("picture", r.picture);
}

void AssignFields(CActorFixData& r, FieldAssigner& f) {
    f("id", r.id)("family", r.familyId)("icon", r.icon)("windowStyle", r.windowStyle);
}

void AssignFields(CMailFixData& r, FieldAssigner& f) {
    f("id", r.id)("reward", r.attachmentRewardId)("sender", r.senderPersonalId);
}

void AssignFields(CMonsterMemoFixData& r, FieldAssigner& f) {
    // The monster's own id and the three further ones are separate members: more0 to more2 fill
    // moreMonsterIds from index 0, not from the first monster.
    f("monster", r.monsterId)("key", r.word1)("more0", r.moreMonsterIds[0])("more1", r.moreMonsterIds[1])(
        "more2", r.moreMonsterIds[2]);
}

void AssignFields(CTalkFixData& r, FieldAssigner& f) {
    f("id", r.id)("voice", r.voiceId)("next", r.nextId)("selector", r.speakerSelector)("first", r.firstSpeaker)(
        "second", r.secondSpeaker);
}

void AssignFields(CTownEventData& r, FieldAssigner& f) {
    // The columns say conditionSet and actionSet where the members say conditionGroup and
    // effectGroup; the condition and effect records below likewise fill their group from a column
    // named set.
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

void AssignFields(CBattleEntryFixData& r, FieldAssigner& f) {
    f("id", r.id)("scenario", r.scenarioId)("unit", r.unitId)("kind", r.kind)("role", r.role)("stance", r.stance)(
        "mode", r.mode)("level", r.level);
}

void AssignFields(CBtlSnFixData& r, FieldAssigner& f) {
    // Title and subtitle share the pictures array, at 0 and 1, while location fills dungeonId and
    // sortKey fills displayOrder.
    f("id", r.id)("fileNumber", r.fileNumber)("stage", r.stageNumber)("miniMap", r.miniMapNumber)("type", r.type)(
        "music", r.music)("title", r.pictures[0])("subtitle", r.pictures[1])("location", r.dungeonId)("sortKey",
                                                                                                      r.displayOrder);
}

// Values A-E are parameters 0-4; duration and tick interval in sixtieths.
void AssignFields(CConditionData& r, FieldAssigner& f) {
    // The two flag columns are easy to swap: conditionFlags fills byte28, and effectFlags fills
    // the member that is called plain flags.
    f("id", r.id)("type", r.typeId)("duration", r.word2)("interval", r.word3)("valueA", r.params[0])("valueB",
                                                                                                  r.params[1])(
        "valueC", r.params[2])("conditionFlags", r.byte28)("effectFlags", r.flags)("targetMessage", r.byte31)("sourceMessage", r.byte32)(
        "priority", r.priority)("kind", r.kind);
}

void AssignFields(CConditionTypeData& r, FieldAssigner& f) {
    f("id", r.id)("stacking", r.stackFlags)("cleanse", r.targetFlags)("resistIndex", r.resistIndex)("resistMode",
                                                                                                    r.resistMode);
}

void AssignFields(CMonsterData& r, FieldAssigner& f) {
    // Each index is written as a number minus 4, a numbering in which words[0] is number 4. Attack
    // is 16 - 4, so words[12], and personal is 32 - 4, so words[28], the highest element used. A
    // number below 4 would index before the array. The columns do not follow the array's order:
    // jump (10) comes after heightMax (12).
    f("id", r.id)("maxHp", r.maxHp)("move", r.words[5 - 4])("attack", r.words[16 - 4])("defence", r.words[17 - 4])("experience", r.words[21 - 4])("gold", r.words[22 - 4])("rewards", r.words[23 - 4])("countedRewards", r.words[24 - 4])("heightMin", r.words[11 - 4])("heightMax", r.words[12 - 4])("jump", r.words[10 - 4])(
        "algo", r.words[27 - 4])(
        "model", r.words[30 - 4])("motionSet", r.words[31 - 4])("personal", r.words[32 - 4]);
}

void AssignFields(CRewardTableData& r, FieldAssigner& f) {
    f("id", r.id)("mode", r.mode);
    static const char* const kContents[] = {"content0", "content1", "content2", "content3",
                                            "content4", "content5", "content6", "content7"};
    static const char* const kWeights[] = {"weight0", "weight1", "weight2", "weight3",
                                           "weight4", "weight5", "weight6", "weight7"};
    // Content i and weight i describe the same entry, so i = 3 binds content3 to contentIds[3] and
    // weight3 to weights[3]. The loop runs to kEntries but the name tables hold eight strings
    // each, so a larger kEntries needs more names or the loop reads past their end.
    for (std::size_t i = 0; i < CRewardTableData::kEntries; ++i) f(kContents[i], r.contentIds[i])(kWeights[i], r.weights[i]);
}

void AssignFields(CRewardContentsData& r, FieldAssigner& f) {
    f("id", r.id)("kind", r.kind)("a", r.valueA)("b", r.valueB)("c", r.valueC);
}

void AssignFields(CAlgoFixData& r, FieldAssigner& f) {
    // The digits in the side columns do not match those of the members: attackersSide1 fills
    // enable1, but attackersSide0 fills enable2. The cone columns fill time1 and time2.
    f("id", r.id)("program", r.program)("keep", r.distance1)("engage", r.distance2)("attackersSide1", r.enable1)(
        "attackersSide0", r.enable2)("cone", r.time1)("allyCone", r.time2);
}

void AssignFields(CBodyModelResourceData& r, FieldAssigner& f) {
    // Of the secondary motion slots and the parts, just element 0 of each array has a column.
    f("id", r.id)("model", r.firstModelRef)("texture", r.secondModelRef)("secondaryMotion0", r.resourceSlots[0])(
        "attributes", r.attributes)("part0", r.partsModelIds[0])("scaleTenths", r.valueTenths)(
        "headJoint", r.eyeTraceJoint0);
}

void AssignFields(CModelResourceData& r, FieldAssigner& f) {
    // Here the column for valueTenths is called scale, where the body model's is scaleTenths; no
    // factor is passed with either.
    f("id", r.id)("model", r.firstModelRef)("texture", r.secondModelRef)("flags", r.flags)("scale", r.valueTenths);
}

void AssignFields(CWeaponFixData& r, FieldAssigner& f) {
    // The class mask's first byte: job rows 0..7 (the generated families use 0..2).
    f("id", r.id)("attack", r.attack)("model0", r.modelIds[0])("weaponType", r.weaponType)("classes", r.bytes36to38[0])(
        "shopLevel", r.shopLevel);
}

void AssignFields(CBukataData& r, FieldAssigner& f) {
    f("id", r.id);
    static const char* const kParts[] = {"part0", "part1", "part2", "part3"};
    static const char* const kColumns[] = {"column0", "column1", "column2", "column3"};
    // Part i and column i form one pair, the latter stored in keys[i]. Both name tables have four
    // strings, which kEntries must not exceed.
    for (std::size_t i = 0; i < CBukataData::kEntries; ++i) f(kParts[i], r.partIds[i])(kColumns[i], r.keys[i]);
}

void AssignFields(CBukataPartsData& r, FieldAssigner& f) {
    f("id", r.id)("flags", r.flags)("joint", r.kind)("modelIndex", r.modelIndex);
}

void AssignFields(CAutoAttackData& r, FieldAssigner& f) {
    f("id", r.id)("skill", r.skillId)("weight", r.weightAllHold)("weightFail", r.weightSomeFail)(
        "cooldown", r.timeHundredths)("continue", r.latchPercent)("recast", r.byte26)("special", r.raisesFlag);
    static const char* const kConditions[] = {"cond1", "cond2", "cond3", "cond4"};
    static const char* const kParameters[] = {"param1", "param2", "param3", "param4"};
    // These names count from 1 while the arrays count from 0: cond3 and param3 fill
    // conditionKinds[2] and conditionParams[2]. The next columns below count from 0 in both.
    for (std::size_t i = 0; i < 4; ++i) f(kConditions[i], r.conditionKinds[i])(kParameters[i], r.conditionParams[i]);
    static const char* const kNext[] = {"next0", "next1", "next2", "next3", "next4", "next5", "next6", "next7"};
    for (std::size_t i = 0; i < 8; ++i) f(kNext[i], r.followUps[i]);
}

void AssignFields(CHoldAttackData& r, FieldAssigner& f) {
    f("id", r.id);
    static const char* const kAllowed[] = {"allowed0", "allowed1", "allowed2", "allowed3",
                                           "allowed4", "allowed5", "allowed6", "allowed7"};
    for (std::size_t i = 0; i < 8; ++i) f(kAllowed[i], r.listA[i]);
    static const char* const kTrigger[] = {"trigger0", "trigger1", "trigger2", "trigger3"};
    static const char* const kOutput[] = {"output0", "output1", "output2", "output3"};
    static const char* const kKeep[] = {"keep0", "keep1", "keep2", "keep3"};
    // Trigger, output and keep of the same number belong together: i = 2 fills listB[2], listC[2]
    // and listD[2]. The eight allowed entries in listA are a separate list with no such pairing.
    for (std::size_t i = 0; i < 4; ++i) f(kTrigger[i], r.listB[i])(kOutput[i], r.listC[i])(kKeep[i], r.listD[i]);
}

// Reset comes first so that it cannot undo the values set after it. A member that no column fills
// later keeps them: skill 250 and -1 in every follow-up. The follow-ups are signed bytes, so they
// can hold -1, but no number above 127.
void ResetSourceRecord(CAutoAttackData& record) {
    record.Reset();
    record.skillId = 250;
    for (std::int8_t& next : record.followUps) next = -1;
}

// Fills the whole of listA and listB with 255, the largest value of their unsigned bytes, which
// leaves 0 distinct from an unfilled slot. listC and listD stay as Reset leaves them.
void ResetSourceRecord(CHoldAttackData& record) {
    record.Reset();
    for (std::uint8_t& slot : record.listA) slot = 255;
    for (std::uint8_t& slot : record.listB) slot = 255;
}

void AssignFields(CActionOperateFixData& r, FieldAssigner& f) {
    f("id", r.id)("family", r.familyId)("skill", r.skillId)("type", r.optionFlag)("condition", r.availability);
}

void AssignFields(CCameraCtlFixData& r, FieldAssigner& f) {
    // Letters A to D stand for indices 0 to 3 in both arrays. In angles the second index is 0 for
    // alpha and 1 for beta, so betaC fills angles[2][1] and goes with distanceC in distances[2].
    f("id", r.id)("time", r.time)("next", r.nextId)("distanceA", r.distances[0])("distanceB", r.distances[1]);
    f("distanceC", r.distances[2])("distanceD", r.distances[3]);
    f("alphaA", r.angles[0][0])("betaA", r.angles[0][1])("alphaB", r.angles[1][0])("betaB", r.angles[1][1]);
    f("alphaC", r.angles[2][0])("betaC", r.angles[2][1])("alphaD", r.angles[3][0])("betaD", r.angles[3][1]);
}

} // namespace datagen
