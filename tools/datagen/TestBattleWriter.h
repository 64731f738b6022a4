#pragma once
// The test battle of the default data, from its readable source (battle/test_battle.txt):
// scenario file 0 (entry 4644) with its placements and paragraphs, stage 0 (entry 4844) with linked
// areas and their cells, the stage's area groups (entry 5144) and its gimmick packs (entry 4994: pack 0, no stage gimmick, sets gimmick flag 3 and keeps the link
// between areas 2 and 3 open; packs 1..8 trigger the stage's gates and devices).
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

class EntrySink;

inline constexpr std::uint32_t kTestScenarioEntry = 4644;
// The unit slot of the enemy leader whose defeat wins a battle on the test field.
inline constexpr std::int32_t kTestBattleLeaderSlot = 11;
inline constexpr std::uint32_t kTestStageEntry = 4844;
inline constexpr std::uint32_t kTestAreaGroupEntry = 5144;
inline constexpr std::uint32_t kTestGimmickPackEntry = 4994;
// The packs after pack 0, each naming one of the stage's gates and devices.
inline constexpr std::int32_t kStageGimmickPacks = 8;
// The pack that pulls the gimmick yard's lever, which the yard gate's opening waits for.
inline constexpr std::int32_t kYardLeverPack = kStageGimmickPacks + 1;
// The first of the packs of the harbour's ships: the chained ships, the harbour, the
// moving ship and its deck's fire, the dummy ship.
inline constexpr std::int32_t kShipPackA = kYardLeverPack + 1;
inline constexpr std::int32_t kShipPacks = 7;
// Pack 17: the yard's rolling stone is launched (script index 18).
inline constexpr std::int32_t kStonePack = kShipPackA + kShipPacks;
// Packs 18 and 19: the yard's acting point is shown, then hidden (script indices 19, 20).
inline constexpr std::int32_t kActingPointPack = kStonePack + 1;
// Pack 20: the yard's drawbridge lowers (script index 21).
inline constexpr std::int32_t kDrawbridgePack = kActingPointPack + 2;
// Pack 21: the story fight's breakable gate closes at once (script index 22).
inline constexpr std::int32_t kFieldGatePack = kDrawbridgePack + 1;
// Pack 22: the story fight's fire is lit (script index 23).
inline constexpr std::int32_t kFightFirePack = kFieldGatePack + 1;
// Pack 23: the lantern by the story fight is lit (script index 24).
inline constexpr std::int32_t kFightLanternPack = kFightFirePack + 1;

struct STestBattleFiles {
    std::vector<std::uint8_t> scenario;
    std::vector<std::uint8_t> stage;
    std::vector<std::uint8_t> areaGroups;
    std::vector<std::uint8_t> gimmickPacks;
};

// The scenario's paragraphs (its item 8): the start-up timer, note and field, the
// opening talk, a step counter, a message after ten steps, gimmick pack 0 after twenty
// and packs 1..8 every two steps after it,
// the win when no enemy is left and the win when the enemy leader falls; no time limit.
std::vector<std::uint8_t> BuildTestBattleParagraphs();

// False, with the reason in error, for a source it cannot read or a record it does
// not know.
bool BuildTestBattle(const std::string& sourceFolder, STestBattleFiles* files, std::string& error);
bool WriteTestBattle(const std::string& sourceFolder, EntrySink& sink);

// The camp's field (battle/camp_field.txt): the areas, links and cells of stage 52
// (entry 4844 + 52) and its area groups (entry 5144 + 52), which the camp's people walk
// their routes over. The camp fights no scenario on it.
inline constexpr std::uint32_t kCampStage = 52;
bool BuildCampField(const std::string& sourceFolder, std::vector<std::uint8_t>* stageFile, std::vector<std::uint8_t>* areaGroups,
                    std::string& error);

// The battles of the story's scenarios on the test battle's field (battle/scenarios.txt):
// each scenario file (entry 4644 + its number) its own units and sides under the test
// battle's rules, with the field's respawn point.
inline constexpr std::uint32_t kScenarioBattleFiles[] = {1, 2, 3, 4, 53};
bool BuildScenarioBattle(const std::string& sourceFolder, std::uint32_t fileNumber, std::vector<std::uint8_t>* scenario,
                         std::string& error);

} // namespace datagen
