// The camp's keepers in the running program, over the generated data and the program's
// own start-up: the town's rules place the church keeper and the weapon shop keeper on
// the field as the camp opens, the decide button before the church keeper opens its
// counter, and its save, answered by key presses, writes the working game into the
// diary's slot and "SAVEDATA.BIN".
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "tests/game/app/HeadlessStepping.h"
#include "tests/game/app/GeneratedDataFixture.h"
#include "tests/game/app/CampCounterPlayer.h"
#include "tests/game/data/SaveManagerImageHooks.h"
#include "game/app/BattleMainFrame.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/scene/BattleMain.h"
#include "game/data/BagSaveData.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataManager.h"
#include "game/main/Main.h"
#include "game/stage/StageManager.h"
#include "game/ui/menu/AlchemistShop.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "platform/InputHeadless.h"
#include "platform/UserFolders.h"
#include "source/system/FailureExit.h"
#include "source/system/LogFile.h"
#include "source/system/SaveFile.h"
#include "tests/engine/core/FsFixture.h"
#include "tests/tools/datagen/CapturedLog.h"
#include "tests/game/app/HeadlessNullGpuWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

namespace camp_counters_test {

constexpr std::uint32_t kSaveSlot = 0;
constexpr std::uint64_t kCampLeaveFlag = 1ull << 10;
constexpr std::int32_t kCampLeavingResult = 5;
constexpr int kFrameLimit = 4000;

// As the story's flow sets the camp up: the leader's one seat, no combat, stage 52.
S_BATTLE_SCENARIO_SETUP CampSetup() {
    S_BATTLE_SCENARIO_SETUP setup;
    setup.Reset();
    (void)setup.SetupSingleMember(0, 0);
    setup.stageId = 52;
    return setup;
}

// What the field showed when the camp had stood a second, and the visit.
struct CampWatch {
    CBattleMainFrame* frame = nullptr;
    campcounter::CounterPlayer player;
    bool looked = false;
    std::uint32_t churchUnit = CUICampMain::kNoUnit, weaponUnit = CUICampMain::kNoUnit;
    float churchX = 0, churchZ = 0, weaponX = 0, weaponZ = 0;
    // Their heights and the terrain's under them, as the camp stood.
    float churchY = 0, weaponY = 0, churchGround = -1, weaponGround = -1;
    std::int32_t churchFamily = -1, weaponFamily = -1;
    std::uint32_t targetAtStart = CUICampMain::kNoUnit;
    std::int32_t openedModule = -1;
    // The weapon shop's visit ends once the bag holds the weapon bought.
    std::int32_t boughtWeapon = -1;
    std::int32_t boughtEntry = -1;
    bool timedOut = false, left = false;
};

std::int32_t BagEntryOfWeapon(std::int32_t weapon) {
    const CGameSaveData* data = GetCurrentGameData();
    for (std::uint32_t i = 0; data != nullptr && i < data->equipmentBag.GetCapacity(); ++i) {
        const CBagEntry* entry = data->equipmentBag.GetEntry(static_cast<std::int32_t>(i));
        if (entry != nullptr && entry->IsOccupied() && entry->item.Is(CBagItem::kWeapon, weapon)) return static_cast<std::int32_t>(i);
    }
    return -1;
}
CampWatch g_watch;

void Leave(CampWatch& w) {
    if (CBattleEnv* env = CBattleEnv::GetInstance()) {
        env->RequestSetFlags(kCampLeaveFlag);
        env->SetBattleResult(kCampLeavingResult);
    }
    w.left = true;
}

void WatchStep(int frame) {
    CampWatch& w = g_watch;
    if (w.left) return;
    if (frame > kFrameLimit) {
        w.timedOut = true;
        Leave(w);
        return;
    }
    const CUICampMain* camp = GetCampMainScreen();
    const CBattle* battle = CBattle::GetInstance();
    if (w.frame->GetScene().GetState() != CBattleMain::kBattle || camp == nullptr || battle == nullptr ||
        camp->GetMode() != CUICampMain::kField || w.frame->GetWorldSteps() < 60) {
        if (camp != nullptr && camp->GetMode() == CUICampMain::kShop && w.openedModule < 0)
            w.openedModule = const_cast<CUICampMain*>(camp)->GetShop().GetCurrentModuleIndex();
        // The sale alone is not the end: the counter shows the wearer, comes back to its
        // list and lets the player out to the field again.
        if (w.boughtWeapon >= 0 && w.boughtEntry < 0) w.boughtEntry = BagEntryOfWeapon(w.boughtWeapon);
        if (w.looked) w.player.Step(frame);
        return;
    }
    if (!w.looked) {
        w.looked = true;
        w.churchUnit = battle->GetFamilyUnitSlot(campcounter::kChurchKeeper);
        w.weaponUnit = battle->GetFamilyUnitSlot(campcounter::kWeaponKeeper);
        const CStageManager* stage = CStageManager::GetInstance();
        if (const CArmy* a = battle->GetArmyOrNull(w.churchUnit)) {
            w.churchX = a->GetPosition().x, w.churchZ = a->GetPosition().z, w.churchFamily = a->GetKey().id;
            w.churchY = a->GetPosition().y;
            if (stage != nullptr) w.churchGround = stage->GetHeightfieldHeight(w.churchX, w.churchZ);
        }
        if (const CArmy* a = battle->GetArmyOrNull(w.weaponUnit)) {
            w.weaponX = a->GetPosition().x, w.weaponZ = a->GetPosition().z, w.weaponFamily = a->GetKey().id;
            w.weaponY = a->GetPosition().y;
            if (stage != nullptr) w.weaponGround = stage->GetHeightfieldHeight(w.weaponX, w.weaponZ);
        }
        w.targetAtStart = camp->GetTalkUnit();
    }
    w.player.Step(frame);
    if (w.player.Done()) Leave(w);
}

// The camp's people as the field shows them: each keeper's, the loiterer's and the
// leader's actor, where they stood once the camp had stood a second and how far each
// came from there.
constexpr std::uint32_t kLoitererNpcSlot = 60;
constexpr std::uint32_t kLeader = 3;
constexpr std::uint32_t kWatched = 4;
// An actor whose unit's resources are missing is hidden, frozen and left out of the
// collision until they are loaded.
constexpr std::uint64_t kWaitingForResources = 0x75880;
constexpr std::uint32_t kStandSteps = 60;
constexpr std::uint32_t kWalkSteps = 720;
struct PeopleWatch {
    CBattleMainFrame* frame = nullptr;
    std::uint32_t units[kWatched] = {CUICampMain::kNoUnit, CUICampMain::kNoUnit, CUICampMain::kNoUnit, CUICampMain::kNoUnit};
    std::int32_t actors[kWatched] = {-1, -1, -1, -1};
    Vector4 start[kWatched] = {};
    float farthest[kWatched] = {};
    // The loiterer's mover: the wander points it chose and whether it gave its actor a
    // move angle.
    std::uint32_t wanderPoints = 0;
    Vector4 lastWanderPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    float widestWander = 0.0f;
    bool angleGiven = false;
    // What the field shows of each: its actor out of the waiting state (not hidden,
    // frozen or uncollided) with its node set bound, and how far the loiterer's actor
    // walked and turned.
    bool shown[kWatched] = {};
    Vector4 actorStart = {0.0f, 0.0f, 0.0f, 1.0f};
    float actorStartYaw = 0.0f;
    float actorFarthest = 0.0f;
    bool turnedToAngle = false;
    // The loiterer's walks: how near its actor came to a point its mover chose, the
    // area its mover stood in, and the farthest its unit was from its actor.
    float nearestToPoint = 1.0e9f;
    std::uint32_t moverArea = 0xFFFFFFFFu;
    float unitBehindActor = 0.0f;
    // Where the people stand: their actors' heights, against the stage's ground.
    float actorY[kWatched] = {};
    // Who the camp seats: the player count, player 0's unit and the actor it controls.
    std::uint32_t players = 0;
    std::uint32_t playerUnit = CUICampMain::kNoUnit;
    std::uint32_t playerActor = 0xFFFFFFFFu;
    bool looked = false, left = false, timedOut = false;
};
PeopleWatch g_people;

void WatchPeople(int frame) {
    PeopleWatch& w = g_people;
    const CBattle* battle = CBattle::GetInstance();
    if (w.left || battle == nullptr || w.frame->GetScene().GetState() != CBattleMain::kBattle) {
        if (!w.left && frame > kFrameLimit) w.timedOut = true;
        if (w.timedOut && !w.left) {
            CampWatch leave;
            Leave(leave);
            w.left = true;
        }
        return;
    }
    const std::uint32_t steps = w.frame->GetWorldSteps();
    if (steps < kStandSteps) return;
    const std::uint32_t npcSlots[3] = {static_cast<std::uint32_t>(campcounter::kChurchKeeper),
                                       static_cast<std::uint32_t>(campcounter::kWeaponKeeper), kLoitererNpcSlot};
    for (std::uint32_t i = 0; i < kWatched; ++i) {
        const std::uint32_t slot = i == kLeader ? 0u : battle->GetFamilyUnitSlot(npcSlots[i]);
        const CArmy* unit = battle->GetArmyOrNull(w.looked ? w.units[i] : slot);
        if (unit == nullptr) continue;
        if (!w.looked) {
            w.units[i] = unit->GetSlot();
            w.actors[i] = unit->GetActorId();
            w.start[i] = unit->GetPosition();
        }
        const float dx = unit->GetPosition().x - w.start[i].x, dz = unit->GetPosition().z - w.start[i].z;
        w.farthest[i] = std::max(w.farthest[i], std::sqrt(dx * dx + dz * dz));
        if (const CVeskDataBase* actor = GetActorById(unit->GetActorId())) {
            w.shown[i] = !actor->GetStatusModule()->TestState(kWaitingForResources) &&
                         actor->GetActionModule()->GetCurrentNodeId() >= 0;
            w.actorY[i] = GetActorPosition(unit->GetActorId()).y;
        }
    }
    if (const CPlayerManager* players = CPlayerManager::GetInstance()) {
        w.players = players->GetPlayerCount();
        w.playerUnit = players->GetPlayerArmy(0, 0);
        w.playerActor = players->GetPlayerUnitId(0);
    }
    const std::int32_t loiterer = w.actors[2];
    if (GetActorById(loiterer) != nullptr) {
        const Vector4& at = GetActorPosition(loiterer);
        if (!w.looked) w.actorStart = at, w.actorStartYaw = GetActorYaw(loiterer);
        const float dx = at.x - w.actorStart.x, dz = at.z - w.actorStart.z;
        w.actorFarthest = std::max(w.actorFarthest, std::sqrt(dx * dx + dz * dz));
        if (const CArmy* unit = battle->GetArmyOrNull(w.units[2])) {
            const float ux = unit->GetPosition().x - at.x, uz = unit->GetPosition().z - at.z;
            w.unitBehindActor = std::max(w.unitBehindActor, std::sqrt(ux * ux + uz * uz));
        }
        if (w.wanderPoints > 0) {
            const float px = at.x - w.lastWanderPoint.x, pz = at.z - w.lastWanderPoint.z;
            w.nearestToPoint = std::min(w.nearestToPoint, std::sqrt(px * px + pz * pz));
        }
    }
    w.looked = true;
    CAlgManager* ai = CAlgManager::GetInstance();
    if (const CAlgVillager* v = ai != nullptr ? ai->GetVillager(w.units[2]) : nullptr) {
        const Vector4& p = v->m_wanderPoint;
        if (p.x != w.lastWanderPoint.x || p.z != w.lastWanderPoint.z) {
            ++w.wanderPoints;
            w.lastWanderPoint = p;
            w.widestWander = std::max({w.widestWander, std::fabs(p.x - w.start[2].x), std::fabs(p.z - w.start[2].z)});
        }
        w.moverArea = v->GetAreaIndex();
        const bool angle = std::fabs(v->m_targetFacing) <= 3.1415927f;
        w.angleGiven = w.angleGiven || angle;
        // The loiterer's actor takes its way from the mover's angle: once it faces an
        // angle the mover handed it, other than the one it was placed with.
        if (angle && GetActorById(loiterer) != nullptr && std::fabs(v->m_targetFacing - w.actorStartYaw) > 0.01f &&
            std::fabs(GetActorYaw(loiterer) - v->m_targetFacing) < 0.01f)
            w.turnedToAngle = true;
    }
    if (steps >= kStandSteps + kWalkSteps || frame > kFrameLimit) {
        w.timedOut = steps < kStandSteps + kWalkSteps;
        CampWatch leave;
        Leave(leave);
        w.left = true;
    }
}

class GeneratedCampCounters : public GeneratedDataFixture {
protected:
    // Steps counted, not timed, and one threaded step in four drawn as the whole-program
    // runs draw them (the cauldron's brew still reaches the draws): the case costs its
    // steps' work, not their real time.
    HeadlessStepping stepping_{4};
    void TearDown() override {
        plat::SetHeadlessInputFrameHook(nullptr);
        GeneratedDataFixture::TearDown();
    }
    static std::string SavePath() {
        char folder[kSavePathChars] = "";
        return GetSaveFolderPath(nullptr, folder, sizeof folder) != nullptr ? std::string(folder) + kSaveDataFileName : "";
    }
    // A new adventure in slot 0 of the game just started; false without the save
    // manager or the slot.
    static bool StartNewAdventure() {
        CSaveDataManager* saves = CSaveDataManager::GetInstance();
        if (saves == nullptr || !saves->LoadSlot(kSaveSlot, true)) return false;
        saves->CreateNewGameData(false, false);
        return GetCurrentGameData() != nullptr;
    }
    // The camp, played by the watch's counter player until it is left; the frame's end.
    static std::int32_t PlayCamp(CampWatch watch) {
        auto* frame = new CBattleMainFrame(CampSetup(), 30);
        g_watch = std::move(watch);
        g_watch.frame = frame;
        plat::SetHeadlessInputFrameHook(WatchStep);
        const std::int32_t end = CMain::Instance()->RunFrame(frame);
        plat::SetHeadlessInputFrameHook(nullptr);
        delete frame;
        return end;
    }
};

// A new adventure stored in slot 0 and on disk, then changed in play (its medals) without
// a save: only the church's save can bring the change into the file.
TEST_F(GeneratedCampCounters, TheKeepersStandOnTheFieldAndTheChurchSavesTheAdventure) {
    HeadlessNullGpuWindow window("CAMP_COUNTERS");
    ASSERT_TRUE(window.made);
    ASSERT_TRUE(CMain::Instance()->Init());
    ASSERT_TRUE(StartNewAdventure());
    CSaveDataManager* saves = CSaveDataManager::GetInstance();
    ASSERT_TRUE(saves->SaveSlot(kSaveSlot));
    WriteFirstSave();
    GetCurrentGameData()->medals = 7;

    CampWatch church;
    church.player.goal = campcounter::CounterPlayer::kChurchSave;
    church.player.slot = static_cast<std::int32_t>(kSaveSlot);
    const std::int32_t end = PlayCamp(church);
    const CampWatch& w = g_watch;
    const std::string text = Log();
    EXPECT_EQ(end, 1);
    EXPECT_FALSE(w.timedOut) << w.player.trace;
    ASSERT_TRUE(w.looked);

    // The generated rows: the church keeper (family 41) at (13103, 11582), the weapon
    // keeper (family 39) at (12810, 11629); both face the leader's start.
    EXPECT_NE(text.find("Camp World : 4 town characters placed"), std::string::npos) << text;
    ASSERT_LT(w.churchUnit, CUICampMain::kNoUnit);
    ASSERT_LT(w.weaponUnit, CUICampMain::kNoUnit);
    EXPECT_EQ(w.churchFamily, campcounter::kChurchKeeper);
    EXPECT_EQ(w.weaponFamily, campcounter::kWeaponKeeper);
    EXPECT_FLOAT_EQ(w.churchX, 13103.0f);
    EXPECT_FLOAT_EQ(w.churchZ, 11582.0f);
    EXPECT_FLOAT_EQ(w.weaponX, 12810.0f);
    EXPECT_FLOAT_EQ(w.weaponZ, 11629.0f);
    // They stand on stage 52's terrain: the plateau's top, 2,800 over the sea (the
    // heightfield's answer, within its quantisation), not the flat field of height 0.
    EXPECT_NEAR(w.churchGround, 2800.0f, 5.0f);
    EXPECT_NEAR(w.weaponGround, 2800.0f, 5.0f);
    EXPECT_NEAR(w.churchY, w.churchGround, 1.0f) << "the church keeper stands on the terrain";
    EXPECT_NEAR(w.weaponY, w.weaponGround, 1.0f) << "the weapon keeper stands on the terrain";
    // From the start both stand ahead within talking range; the nearer one (the church
    // keeper, 300 away against 380) is the one faced.
    EXPECT_EQ(w.targetAtStart, w.churchUnit);

    EXPECT_EQ(w.openedModule, CUICampShop::kChurch) << "the decide before the church keeper opens the church";
    EXPECT_TRUE(w.player.Done()) << w.player.trace;
    EXPECT_NE(text.find("Save Data : written"), std::string::npos) << text;
    EXPECT_EQ(text.find("Church : the save into slot"), std::string::npos) << text;

    ReadSaveFileWithFreshManager(SavePath(), &saves);
    ASSERT_NE(saves, nullptr);
    EXPECT_EQ(saves->GetBlock(kSaveSlot).medals, 7u) << "the file holds the game as the church saved it";
    CMain::Instance()->Term();
}

// The camp's people stand on the field as actors their villager movers drive: the two
// keepers (idle motion 0) stay at their counters, the loiterer's mover (idle motion 2)
// picks its points around where it was placed and steers its actor towards them. The
// leader stands among them as the actor its player controls.
TEST_F(GeneratedCampCounters, ThePeopleOfTheCampAreActorsTheirMoversSteer) {
    HeadlessNullGpuWindow window("CAMP_PEOPLE");
    ASSERT_TRUE(window.made);
    ASSERT_TRUE(CMain::Instance()->Init());
    ASSERT_TRUE(StartNewAdventure());

    auto* frame = new CBattleMainFrame(CampSetup(), 30);
    g_people = PeopleWatch{};
    g_people.frame = frame;
    plat::SetHeadlessInputFrameHook(WatchPeople);
    (void)CMain::Instance()->RunFrame(frame);
    plat::SetHeadlessInputFrameHook(nullptr);
    delete frame;
    const PeopleWatch& w = g_people;
    EXPECT_FALSE(w.timedOut);
    ASSERT_TRUE(w.looked) << Log();
    for (std::uint32_t i = 0; i < kWatched; ++i) {
        ASSERT_LT(w.units[i], CUICampMain::kNoUnit) << i;
        EXPECT_GE(w.actors[i], 0) << i;
        EXPECT_LT(w.actors[i], 316) << i;
    }
    EXPECT_LT(w.farthest[0], 1.0f) << "the church keeper stays at its counter";
    EXPECT_LT(w.farthest[1], 1.0f) << "the weapon keeper stays at its counter";
    // Twelve seconds hold at least two waits of at most five and a half (one and a half
    // base waits and the walk): two points, each inside the square of 1000 around where
    // the loiterer was placed.
    EXPECT_GE(w.wanderPoints, 2u);
    EXPECT_GT(w.widestWander, 0.0f);
    EXPECT_LE(w.widestWander, 500.0f);
    EXPECT_TRUE(w.angleGiven) << "the mover hands its actor the way to its point";
    // Placed before their models and motions were asked for, the four stand on the
    // field once those are loaded, not hidden and frozen for the visit.
    for (std::uint32_t i = 0; i < kWatched; ++i) EXPECT_TRUE(w.shown[i]) << i;
    EXPECT_GT(w.actorFarthest, 50.0f) << "the loiterer's actor walks";
    EXPECT_TRUE(w.turnedToAngle) << "the loiterer's actor turns to its mover's angle";
    // The loiterer's walk is a route over the camp's field: its mover stands in the
    // counters' ground (area 1 of the generated field), its actor reaches the point
    // chosen, and its unit keeps to its actor as it goes.
    EXPECT_EQ(w.moverArea, 1u);
    EXPECT_LT(w.nearestToPoint, 50.0f) << "the loiterer's actor reaches its mover's point";
    EXPECT_GT(w.farthest[2], 50.0f) << "the loiterer's unit follows its actor";
    EXPECT_LT(w.unitBehindActor, 50.0f) << "the loiterer's unit keeps to its actor";
    // They stand on the plateau's flat top (2800 up), where the camp's places are, and
    // the camp seats its one player on the leader (unit 0), whom the field camera follows.
    // The leader's actor is the one the player controls; with no stick held it stays
    // where the camp put it, no mover of its own walking it off.
    for (std::uint32_t i = 0; i < kWatched; ++i) EXPECT_NEAR(w.actorY[i], 2800.0f, 1.0f) << i;
    EXPECT_EQ(w.players, 1u);
    EXPECT_EQ(w.playerUnit, 0u);
    EXPECT_EQ(w.playerActor, static_cast<std::uint32_t>(w.actors[kLeader]));
    EXPECT_LT(w.farthest[kLeader], 1.0f) << "the leader stands while no stick is held";
    // The camp's scene keeps the battle sound manager a battle keeps: its area table is
    // read in the build job and it is stepped with every world step of the visit (the
    // last of its closing lines; start-up checks it once before).
    const std::string text = Log();
    const std::size_t startUp = text.find(" steps, reverb preset ");
    EXPECT_NE(text.find("area sounds with a reverb preset", startUp), std::string::npos) << text;
    const std::size_t ended = text.rfind(" steps, reverb preset ");
    ASSERT_NE(ended, std::string::npos) << text;
    unsigned soundSteps = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + text.rfind("Battle Sound : ", ended), "Battle Sound : %u steps", &soundSteps), 1);
    EXPECT_GE(soundSteps, kStandSteps);
    CMain::Instance()->Term();
}

// The weapon shop's keeper, faced once the leader turns 30 degrees to the left: the
// counter sells the generated stock (weapon 1 alone, at no cost) and the yes to the
// price puts the weapon into the new adventure's bag, its gold untouched.
TEST_F(GeneratedCampCounters, TheWeaponShopKeeperSellsTheSpareWeaponIntoTheBag) {
    HeadlessNullGpuWindow window("CAMP_WEAPON_SHOP");
    ASSERT_TRUE(window.made);
    ASSERT_TRUE(CMain::Instance()->Init());
    ASSERT_TRUE(StartNewAdventure());
    ASSERT_EQ(BagEntryOfWeapon(1), -1) << "a new adventure holds no spare weapon";
    const std::uint32_t gold = GetCurrentGameData()->gold;

    CampWatch shop;
    shop.boughtWeapon = 1;
    shop.player.goal = campcounter::CounterPlayer::kWeaponBuy;
    shop.player.weapon = 1;
    const std::int32_t end = PlayCamp(shop);
    const CampWatch& w = g_watch;
    EXPECT_EQ(end, 1);
    EXPECT_FALSE(w.timedOut) << w.player.trace;
    EXPECT_EQ(w.openedModule, CUICampShop::kWeapon) << "the decide before the weapon keeper opens the weapon shop";
    EXPECT_GE(w.boughtEntry, 0) << w.player.trace;
    EXPECT_TRUE(w.player.Done()) << "the counter returns to the field after the sale: " << w.player.trace;
    EXPECT_EQ(GetCurrentGameData()->gold, gold);
    CMain::Instance()->Term();
}

// The alchemist (family 46) stands by its cauldron, and a new adventure's story has
// opened its counter: the first visit's lines teach recipe 9 and hand over its two
// materials, two Iron Ore (item 10) and a Moon Water (11), before its top menu. With the
// story battle's 105 gold the recipe is made at once: the materials and 50 gold go, a
// Moon Ring (accessory 8) comes out of the cauldron, whose brew the stage plays.
TEST_F(GeneratedCampCounters, TheAlchemistsFirstVisitTeachesRecipeNineAndTheCauldronMakesIt) {
    HeadlessNullGpuWindow window("CAMP_ALCHEMIST");
    ASSERT_TRUE(window.made);
    ASSERT_TRUE(CMain::Instance()->Init());
    ASSERT_TRUE(StartNewAdventure());
    const CGameSaveData* data = GetCurrentGameData();
    EXPECT_NE(data->flagWords3388[0] & 1u << CUIShopModuleAlchemist::kOpenFlag, 0u) << "the story opens the counter";
    ASSERT_FALSE(data->IsRecipeKnown(9));
    ASSERT_EQ(data->materialBag.CountHeldItems(10), 0u);
    GetCurrentGameData()->gold = 105;

    CampWatch alchemist;
    alchemist.player.goal = campcounter::CounterPlayer::kAlchemistFirstVisit;
    const std::int32_t end = PlayCamp(alchemist);
    const CampWatch& w = g_watch;
    EXPECT_EQ(end, 1);
    EXPECT_FALSE(w.timedOut) << w.player.trace;
    EXPECT_EQ(w.openedModule, CUICampShop::kAlchemist) << w.player.trace;
    EXPECT_TRUE(w.player.Done()) << w.player.trace;
    for (const char* state : {"state 53; ", "state 57; ", "state 58; ", "state 59; ", "state 61; ", "top menu, make; ",
                              "state 16; ", "answer 0 in 19; ", "state 20; ", "state 22; ", "top menu, leave; "})
        EXPECT_NE(w.player.trace.find(state), std::string::npos) << state << " in " << w.player.trace;
    data = GetCurrentGameData();
    EXPECT_TRUE(data->IsRecipeKnown(9));
    EXPECT_EQ(CountLearnedRecipes(), 1);
    EXPECT_EQ(data->materialBag.CountHeldItems(10), 0u) << "both gifts used up by the making";
    EXPECT_EQ(data->materialBag.CountHeldItems(11), 0u);
    EXPECT_EQ(data->gold, 55u);
    EXPECT_EQ(data->equipmentBag.CountHeldOfKind(CBagItem::kAccessory, 8), 1u);
    const std::string text = Log();
    EXPECT_NE(text.find("effect 2440"), std::string::npos) << "the cauldron's brew: " << text;
    // The camp's stage effect figures count the cauldron's records: the brew's and the
    // finished brew's burst, both asked for and started.
    std::smatch stage;
    ASSERT_TRUE(std::regex_search(text, stage, std::regex("Stage Effects : [a-z0-9 ]+: ([0-9]+) records requested, ([0-9]+) started")))
        << text;
    EXPECT_GE(std::stoi(stage[1].str()), 2) << stage[0].str();
    EXPECT_GE(std::stoi(stage[2].str()), 2) << stage[0].str();
    // And drawn: the camp's effect report names the brew among the ids played, with
    // entries drawn (nothing else in the camp plays an effect on this visit).
    std::smatch drew, played;
    ASSERT_TRUE(std::regex_search(text, drew, std::regex("Effects : played [0-9]+ ids, drew ([0-9]+) entries"))) << text;
    EXPECT_GT(std::stoll(drew[1].str()), 0) << drew[0].str();
    ASSERT_TRUE(std::regex_search(text, played, std::regex("Effects : ids played:([ 0-9a-z]+)\n"))) << text;
    EXPECT_NE((played[1].str() + " ").find(" 2440 "), std::string::npos) << played[0].str();
    CMain::Instance()->Term();
}

// The HUD's face sheet (file 184) damaged: the camp cannot make its screens, so no
// screen would ever let the player out. The game ends with its failure line and status
// instead of standing in a camp that never opens.
constexpr int kStuckLimit = 600;
int g_stuckFrames = 0;
void EndAfterTheLimit(int frame) {
    g_stuckFrames = frame;
    if (frame > kStuckLimit) CMain::Instance()->SetQuitFlag(1);
}

TEST_F(GeneratedCampCounters, ACampWhoseHudSheetIsDamagedEndsTheGameWithItsFailure) {
    {
        std::ifstream index(root_ + "/play/x/LINKDATA.IDX", std::ios::binary);
        index.seekg(184 * 32);
        unsigned char record[8] = {};
        index.read(reinterpret_cast<char*>(record), sizeof record);
        std::uint64_t offset = 0;
        for (int i = 7; i >= 0; --i) offset = offset << 8 | record[i];
        std::fstream body(root_ + "/play/x/LINKDATA.BIN", std::ios::in | std::ios::out | std::ios::binary);
        body.seekp(static_cast<std::streamoff>(offset));
        for (int i = 0; i < 16; ++i) body.put('\xA5');
    }
    HeadlessNullGpuWindow window("CAMP_NO_HUD");
    ASSERT_TRUE(window.made);
    ResetFailureExit();
    ASSERT_TRUE(CMain::Instance()->Init());
    CSaveDataManager* saves = CSaveDataManager::GetInstance();
    ASSERT_NE(saves, nullptr);
    ASSERT_TRUE(saves->LoadSlot(kSaveSlot, true));
    saves->CreateNewGameData(false, false);

    auto* frame = new CBattleMainFrame(CampSetup(), 30);
    g_stuckFrames = 0;
    plat::SetHeadlessInputFrameHook(EndAfterTheLimit);
    testing::internal::CaptureStderr();
    (void)CMain::Instance()->RunFrame(frame);
    const std::string said = testing::internal::GetCapturedStderr();
    plat::SetHeadlessInputFrameHook(nullptr);
    delete frame;
    const std::string text = Log();
    EXPECT_NE(text.find("Camp World : begun, HUD missing"), std::string::npos) << text;
    EXPECT_LE(g_stuckFrames, kStuckLimit) << "the camp stood without its screens: " << text;
    EXPECT_EQ(FailureExitStatus(), 1);
    EXPECT_EQ(said, "OVT: the camp's pictures cannot be read (a HUD sheet is missing or damaged)\n");
    CMain::Instance()->Term();
    ResetFailureExit();
}

} // namespace camp_counters_test
