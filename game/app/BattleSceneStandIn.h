#pragma once
// What the battle scene's stand-in sets up around the action system until the battle
// scene exists: a battle world with two hostile sides, its collision world (over the
// battle physics' engine world) and a ready flat stage, installed for the actor layer,
// and two units of opposite sides standing inside each other's body reach, so that
// every action frame's contact pass and the actor queries run over real actors. The
// battle world is the scene's own: created and initialised with its managers, it loads
// the data's test battle (scenario 0 on stage 0) when the archive holds it and places
// the scenario's units, and is terminated and destroyed with the scene. Each step the
// units live: enemies spawn, the player's side hits them, and the defeated leave; a
// spawn point beside the enemies shows its effect, and a crowd of enemies breaks up
// into units as the player's side is near.
// The first unit is the player's character, read from pad 0 (StandInPlayerPad.h). The
// generated character's hair is simulated each step (StandInHair.h).
#include "game/app/StandInFieldActions.h"
#include "game/app/StandInPlayerPad.h"

#include <cstdint>
#include <memory>

class CArmyUnitSorter;
class CBattleUnitWorker;
class CBattle;
class CBattleActionWorld;
class CStageManager;
class CStandInHair;

class CBattleSceneStandIn {
public:
    CBattleSceneStandIn();
    ~CBattleSceneStandIn();
    CBattleSceneStandIn(const CBattleSceneStandIn&) = delete;
    CBattleSceneStandIn& operator=(const CBattleSceneStandIn&) = delete;

    // Places the units and the stage floor; the action system must be initialised.
    void PlaceUnits();
    // The battle step's physics step and the rest that follows the action frame.
    void Step();
    // The collision world's update between the action frame's pre- and post-collision
    // phases.
    static void StepCollisionWorld();
    // The x-z distance between the two units; 0 while they do not stand.
    float GetSeparation() const;
    // Keeps the separation and the ground cast for the two getters below.
    void RecordSeparation() const;
    // Units whose model, textures and motions the loader has made ready (a log line
    // each when they become so).
    std::uint32_t CountReadyUnits() const { return m_readyUnits; }

    // What the battle's units went through in the scene.
    struct SUnitLife {
        std::int32_t spawned = 0;
        std::int32_t hits = 0;
        std::int32_t defeated = 0;
        std::int32_t removed = 0;
        // Crowds made and broken up into units as the player came near.
        std::int32_t crowds = 0;
        std::int32_t crowdsBrokenUp = 0;
        // The spawn point's level by its next wave (-1 before its first step) and
        // whether its looping effect shows.
        std::int32_t pointLevel = -1;
        bool pointEffectShown = false;
        // Conditions the hits applied, and the units still under one at the end.
        std::int32_t conditions = 0;
        std::int32_t underCondition = 0;
        // The step at which the area distance tables were complete again (-1 never),
        // and how many areas reach area 1 in class 0.
        std::int32_t routesCompleteAt = -1;
        std::int32_t areasReachingFirst = 0;
        // The last sort: units chosen for full treatment, actors for reduced.
        std::int32_t fullUnits = 0;
        std::int32_t reducedActors = 0;
        // The AI worker's runs, and the units without actors that walked on them.
        std::int32_t workerRuns = 0;
        std::int32_t unitsWalked = 0;
        // Units warped to the stone marker, and the longest run of hits on one unit.
        std::int32_t warps = 0;
        std::int32_t longestCombo = 0;
        // The player seats taking part, and player 0's side and unit slot at the end.
        std::int32_t playersTakingPart = 0;
        std::int32_t playerSide = -1;
        std::int32_t playerUnit = -1;
    };

    // The attack objects of the scene: made, ended and the most alive at once.
    struct SAttackLife {
        std::int32_t made = 0;
        std::int32_t ended = 0;
        std::int32_t most = 0;
        // Hits the damage collision judged from the attack objects' contacts, those that
        // landed, and the damage they dealt.
        std::int32_t judgedHits = 0;
        std::int32_t landedHits = 0;
        std::int32_t damageDealt = 0;
        // The hits' numbers and sounds the battle world was asked for.
        std::int32_t damagePopups = 0;
        std::int32_t hitSounds = 0;
        // The most weapons carried on their bearers at once (weapon pairs).
        std::int32_t weaponsCarried = 0;
    };

private:
    // Counts the attack objects that came and went since the last step.
    void CountAttackObjects();
    // Loads scenario 0 and places its units; the number placed, or -1 when it did not load.
    std::int32_t LoadTestBattle();
    // Asks the loader for the two units' resources by unit type, on "BackRead".
    void RequestUnitResources();
    void ReportReadyUnits();
    void ReportPosedModels();
    // The units' share of the step: a spawn now and then near the test battle's
    // enemies, a hit of the player's side on the nearest enemy, every unit's update.
    void StepUnitLife();
    // The AI's part until it exists: enemies without actors head for player 0's unit.
    void SteerUnitsWithoutActors();
    // The AI worker's run of the step, counting the units it moved.
    void RunUnitWorker();

    SUnitLife m_life;
    SAttackLife m_attacks;
    // The attack-object ids alive at the last count.
    std::uint32_t m_attackIds[10] = {};
    std::uint32_t m_lifeStep = 0;
    // The crowd made, until it breaks up.
    std::int32_t m_crowd = -1;

    CBattle* m_battle = nullptr;
    std::unique_ptr<CBattleActionWorld> m_world;
    std::unique_ptr<CStageManager> m_stage;
    // The generated character's hair, stepped with the battle (StandInHair.h).
    std::unique_ptr<CStandInHair> m_hair;
    // Sorted on its worker between one step's end and the next one's start.
    std::unique_ptr<CArmyUnitSorter> m_sorter;
    // The AI worker, kicked after the units' update and waited for at once: nothing
    // of the stand-in's step runs beside it yet.
    std::unique_ptr<CBattleUnitWorker> m_unitWorker;
    // The personal records the units' collision entry lives in, when the scene made them.
    bool m_ownsPersonalData = false;
    // Unit 0 is player 0's, driven by the pad.
    CStandInPlayerPad m_player;
    // The cursor, a flight to player 0's unit, after-images and crowds.
    CStandInFieldActions m_fieldActions;
    std::uint32_t m_readyUnits = 0;
    bool m_unitReady[2] = {};
    // The first frame whose models the workers posed, reported once.
    bool m_posedReported = false;
};

// The separation of the stand-in's units when the last stand-in scene ended.
float GetLastStandInSeparation();
// The units the last stand-in scene placed from the test battle; -1 when it did not load.
std::int32_t GetLastStandInPlacedUnits();
// The spawns, hits, defeats and removals of the last stand-in scene's units.
CBattleSceneStandIn::SUnitLife GetLastStandInUnitLife();
// The attack objects of the last stand-in scene.
CBattleSceneStandIn::SAttackLife GetLastStandInAttackLife();
// The field actions of the last scene (StandInFieldActions.h).
CStandInFieldActions GetLastStandInFieldActions();
// The collision object id a downward cast at the field's centre met then; -1 for none
// (also without the battle physics' engine world).
std::int32_t GetLastStandInGroundObject();
