#pragma once
// What the battle scene and the HUD ask of a unit's type through the unit: each answers
// the type's none value when the unit or its type is missing (the shared empty text,
// 0, -1, 0.0 or null).
#include <cstdint>

class CArmy;
struct CAllyMonsterData;

const char* GetArmyName(const CArmy* unit);
std::int32_t GetArmyMoveMotionValue(const CArmy* unit);
std::int32_t GetArmyPersonalId(const CArmy* unit);
std::int32_t GetArmyPersonalFamilyId(const CArmy* unit);
std::int32_t GetArmyPersonalValueB(const CArmy* unit);
std::int32_t GetArmyValueH(const CArmy* unit);
std::int32_t GetArmyValueI(const CArmy* unit);
std::int32_t GetArmyScaleByteA(const CArmy* unit);
std::int32_t GetArmyScaleByteB(const CArmy* unit);
std::int32_t GetArmyScaleByteC(const CArmy* unit);
float GetArmyScale(const CArmy* unit);
const CAllyMonsterData* GetArmyAllyMonsterRecord(const CArmy* unit);
