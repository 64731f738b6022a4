#include "tools/datagen/TestBattleWriter.h"

#include "tools/datagen/EntrySink.h"
#include "tools/datagen/SourceFile.h"
#include "tools/fixtures/BattleSetupWriter.h"
#include "tools/fixtures/GimmickPackWriter.h"
#include "tools/fixtures/ParagraphFileWriter.h"


namespace datagen {

namespace {

// The paragraph switch that starts the field's step counter once play is free.
constexpr std::int32_t kPlayStartSwitch = 0;
// The field's wave comes this long after the fight starts: its spawn point shows it
// nearing meanwhile (block 3 word 10 is longer), and a fight won sooner never meets it.
constexpr std::int32_t kFieldWaveDelaySeconds = 45;

struct STestBattleRecordKind {
    const char* name;
    std::size_t fields; // after the name
};

constexpr STestBattleRecordKind kTestBattleKinds[] = {
    {"placement", 6}, {"area", 4}, {"link", 11}, {"cells", 7}, {"masks", 12}, {"respawn", 4}, {"spawn", 4}, {"point", 5}, {"treasure", 5},
};

// A treasure line {family, container, use, state, table} as the scenario's record of its
// family's table (item 6 for family 0, item 7 for 1), whose record order is the container
// number: each family's containers are listed 0, 1, 2, ...
bool AddTreasure(const SourceLine& line, const std::vector<std::int64_t>& v, std::uint32_t (&listed)[2],
                 fixtures::ScenarioWriter& scenario, std::string& error) {
    if (v.size() != 5 || v[0] < 0 || v[0] > 1 || v[1] != static_cast<std::int64_t>(listed[v[0]]) || v[1] > 31) {
        error = line.where + ": a treasure is a family 0 or 1 and its next container number (0..31)";
        return false;
    }
    ++listed[v[0]];
    scenario.Record(v[0] == 0 ? 6 : 7, {static_cast<std::int32_t>(v[1]), static_cast<std::int32_t>(v[2]),
                                        static_cast<std::int32_t>(v[3]), static_cast<std::int32_t>(v[4])});
    return true;
}

bool ParseTestBattleNumbers(const SourceLine& line, std::size_t first, std::vector<std::int64_t>& out, std::string& error) {
    out.clear();
    for (std::size_t i = first; i < line.fields.size(); ++i) {
        std::int64_t value = 0;
        if (!ParseSourceNumber(line.fields[i], -1000000, 1000000, &value)) {
            error = line.where + ": field " + std::to_string(i + 1) + " is no number";
            return false;
        }
        out.push_back(value);
    }
    return true;
}

std::uint8_t TestBattleByte(std::int64_t v) { return static_cast<std::uint8_t>(v); }

// A scenario's spawn point {file, index, kind, guardian monster, hit points percent} or
// wave {file, index, spawn point, unit code, count} line as its record (items 5 and 13);
// when the line is of the file being built; false with the error for a malformed line.
bool AddScenarioSpawnRecord(const SourceLine& line, const std::vector<std::int64_t>& v, std::uint32_t fileNumber,
                            fixtures::ScenarioWriter& scenario, std::string& error) {
    const std::string& kind = line.fields[0];
    if (v.size() != 5 || v[1] < 0 || v[1] > 63 || (kind == "wave" && (v[2] < 0 || v[2] > 63 || v[4] < 0))) {
        error = line.where + ": a spawn point or wave is a file, an index 0..63 and three numbers";
        return false;
    }
    if (v[0] != static_cast<std::int64_t>(fileNumber)) return true;
    const auto w = [&v](std::size_t i) { return static_cast<std::int32_t>(v[i]); };
    if (kind == "spawnpoint") {
        // {index, state (opened by the paragraphs), kind, value, guardian, percent}.
        scenario.Record(5, {w(1), 0, w(2), 1, w(3), w(4)});
        return true;
    }
    // {index, point, value, duration, value 4, one run, no pause}, then eight entries
    // {unit code, count, marked, value, flag}: the first the line's, the rest empty.
    scenario.Record(13, {w(1), w(2), -1, 0, 200, 1, 0, w(3), w(4), 0, 0, 1,
                         -1, 0, 0, 0, 1, -1, 0, 0, 0, 1, -1, 0, 0, 0, 1, -1, 0, 0, 0, 1,
                         -1, 0, 0, 0, 1, -1, 0, 0, 0, 1, -1, 0, 0, 0, 1});
    return true;
}

} // namespace

std::vector<std::uint8_t> BuildTestBattleParagraphs() {
    fixtures::ParagraphFileWriter w;
    const fixtures::Words always = w.Node(40, {});
    // Start-up: timer 0 runs from the field's set-up; the info menu shows note 1; area
    // set 0 (the field's three areas) opens, so the units placed on it stand on the field.
    fixtures::Words setUp;
    w.Append(setUp, w.Command(190, {0}));
    w.Append(setUp, w.Command(40, {1}));
    w.Append(setUp, w.Command(320, {0}));
    // The story fight's breakable gate stands closed from the start, across the line from
    // the leader to the enemy leader.
    w.Append(setUp, w.Command(750, {kFieldGatePack}));
    // The fire by the fight burns from the start.
    w.Append(setUp, w.Command(750, {kFightFirePack}));
    // So does the lantern beside it.
    w.Append(setUp, w.Command(750, {kFightLanternPack}));
    // The field's spawn point 0 opens and its wave 0 starts, due 45 seconds on: a
    // battle that lists neither does nothing with them.
    w.Append(setUp, w.Command(1160, {0, 1}));
    w.Append(setUp, w.Command(500, {0, -1, -1, -1, -1, kFieldWaveDelaySeconds, -1, 1, 0}));
    w.Add(10000, always, always, setUp);
    // Opening: the first talk of the battle's conversation, and the flight of camera
    // records 1 -> 2 -> 3 over the field (targets around its centre at chest height,
    // eyes around it 200 up; fading in and out over half a second).
    fixtures::Words opening;
    w.Append(opening, w.Command(50, {0}));
    w.Append(opening, w.Command(830, {1, 32000, 90, 32000, 32000, 200, 32000, 30, 30}));
    w.Add(9000, always, always, opening);
    // A step counter: counter 0 counts up and the paragraph files itself again. It counts
    // the steps of play after the opening's talk (switch 0, below): the counter's range
    // never pauses, so counting through the talk would bring every rule it holds back in
    // the same few steps once the talk ends, their spacing lost.
    fixtures::Words tick;
    w.Append(tick, w.Command(230, {0, 0}));
    w.Append(tick, w.Command(270, {2}));
    w.Add(7100, w.Node(30, {kPlayStartSwitch, 1}), always, tick);
    // After ten steps, battle message 1 once.
    w.Add(20, w.Node(20, {0, 10, 3}), always, w.Command(0, {1}));
    // After twenty steps, gimmick pack 0.
    // Then, two steps apart, the packs of the stage's south-edge gimmicks: the yard gate
    // opens, the water rises, the environment map switches, the breakable gate breaks,
    // the gust blows, the machine runs, the trap is armed and the yard gate closes again.
    // The closing waits until the gate stands open (pack 1's gimmick in its state).
    // The yard gate opens only once the yard's lever, pulled at step 20, stands pulled.
    // They are rules of the range that runs on while a message shows: the first message
    // holds the sequential rules for the 222 steps its strip is up, and packs held that
    // long would all come in one step, the gate's opening and closing then racing the
    // water's rise and the fight's end.
    constexpr std::int32_t kSouthEdgeRules = 6100;
    w.Add(kSouthEdgeRules, w.Node(20, {0, 20, 3}), always, w.Command(750, {0}));
    w.Add(kSouthEdgeRules + 1, w.AllOf({w.Node(20, {0, 22, 3}), w.Node(370, {kYardLeverPack, 1})}), always,
          w.Command(750, {1}));
    for (std::int32_t pack = 2; pack < kStageGimmickPacks; ++pack)
        w.Add(kSouthEdgeRules + pack, w.Node(20, {0, 20 + 2 * pack, 3}), always, w.Command(750, {pack}));
    w.Add(kSouthEdgeRules + kStageGimmickPacks,
          w.AllOf({w.Node(20, {0, 20 + 2 * kStageGimmickPacks, 3}), w.Node(370, {1, 1})}), always,
          w.Command(750, {kStageGimmickPacks}));
    // After fifteen steps, the AI's first manager-wide script parameter becomes 15: a
    // rule of the range that runs on while a message holds the sequential ones.
    w.Add(6040, w.Node(20, {0, 15, 3}), always, w.Command(1820, {0, 15}));
    // The stage 0 gimmick yard, far from the fight: its lever is pulled at step 20, its
    // appearing pieces (id 2) vanish at step 25 and rise again at step 40, its towers climb one level over two seconds at
    // step 30 and its event wall 0 (the three-part wall) breaks at step 35.
    w.Add(6045, w.Node(20, {0, 20, 3}), always, w.Command(750, {kYardLeverPack}));
    w.Add(6050, w.Node(20, {0, 25, 3}), always, w.Command(785, {2, 0}));
    w.Add(6060, w.Node(20, {0, 30, 3}), always, w.Command(780, {2}));
    w.Add(6070, w.Node(20, {0, 35, 3}), always, w.Command(600, {0}));
    w.Add(6080, w.Node(20, {0, 40, 3}), always, w.Command(785, {2, 1}));
    // The harbour's ships: at step 45 both chained hulls brighten and the harbour's chain
    // to the first ship starts to unlink; the moving ship brightens and sets sail with the
    // fire on its deck lit, and the dummy ship brightens.
    fixtures::Words ships;
    for (std::int32_t pack = kShipPackA; pack < kShipPackA + kShipPacks; ++pack) w.Append(ships, w.Command(750, {pack}));
    w.Add(6090, w.Node(20, {0, 45, 3}), always, ships);
    // At step 50 the yard's rolling stone is launched down its row.
    w.Add(6095, w.Node(20, {0, 50, 3}), always, w.Command(750, {kStonePack}));
    // At step 55 the yard's acting point is shown, publishing its spot to the battle's
    // attack points, and at step 60 hidden, freeing it again.
    w.Add(6096, w.Node(20, {0, 55, 3}), always, w.Command(750, {kActingPointPack}));
    w.Add(6097, w.Node(20, {0, 60, 3}), always, w.Command(750, {kActingPointPack + 1}));
    // From step 42, once the yard's lever stands pulled, its drawbridge lowers.
    w.Add(6098, w.AllOf({w.Node(20, {0, 42, 3}), w.Node(370, {kYardLeverPack, 1})}), always,
          w.Command(750, {kDrawbridgePack}));
    // No enemy left and no spawn group running: play ends and the battle is won.
    fixtures::Words win;
    w.Append(win, w.Command(300, {0}));
    w.Append(win, w.Command(310, {0}));
    w.Add(500, w.Node(500, {}), always, win);
    // The enemy leader, the unit in slot 11 of every battle on the field, felled (unit
    // state 2): play ends and the battle is won, whoever else still stands.
    w.Add(510, w.Node(170, {kTestBattleLeaderSlot, 2}), always, win);
    // Play starts: a sequential rule, so it waits for the opening's talk (and anything
    // else that holds the screen) to end, then starts the step counter.
    w.Add(10, always, always, w.Command(260, {kPlayStartSwitch, 1}));
    // No time limit: the field is held until one side falls, so a battle nobody fights is
    // never won by waiting.
    return w.Build();
}

namespace {

// A field's source: its areas, links, cells and masks, its area groups and respawn
// anchors, and the placements and respawn records of the scenario fought on it.
bool ReadFieldSource(const std::string& path, fixtures::ScenarioWriter& scenario, fixtures::StageWriter& stage,
                     fixtures::AreaGroupWriter& groups, std::string& error) {
    std::vector<SourceLine> lines;
    if (!ReadSourceLines(path, lines, error)) return false;
    std::uint32_t treasures[2] = {};
    std::vector<std::int64_t> v;
    for (const SourceLine& line : lines) {
        if (line.fields.empty()) continue;
        const std::string& kind = line.fields[0];
        if (!ParseTestBattleNumbers(line, 1, v, error)) return false;
        if (kind == "group") {
            if (v.empty() || v.size() > 51 || v[0] < 0 || v[0] > 31) {
                error = line.where + ": a group is an index 0..31 and up to 50 areas";
                return false;
            }
            std::vector<std::uint8_t> areas;
            for (std::size_t i = 1; i < v.size(); ++i) areas.push_back(TestBattleByte(v[i]));
            groups.Group(static_cast<std::uint32_t>(v[0]), areas);
            continue;
        }
        const STestBattleRecordKind* known = nullptr;
        for (const STestBattleRecordKind& k : kTestBattleKinds)
            if (kind == k.name) known = &k;
        if (known == nullptr || v.size() != known->fields) {
            error = line.where + ": unknown record or wrong field count";
            return false;
        }
        if (kind == "placement") {
            scenario.Placement(static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]), static_cast<std::int32_t>(v[2]),
                               static_cast<std::int32_t>(v[3]), static_cast<std::int32_t>(v[4]), static_cast<std::int32_t>(v[5]));
        } else if (kind == "area") {
            stage.Area(static_cast<std::uint32_t>(v[0]), TestBattleByte(v[1]), TestBattleByte(v[2]), TestBattleByte(v[3]));
        } else if (kind == "link") {
            stage.Link(static_cast<std::uint32_t>(v[0]), static_cast<std::uint32_t>(v[1]), TestBattleByte(v[2]),
                       {TestBattleByte(v[3]), TestBattleByte(v[4]), TestBattleByte(v[5]), TestBattleByte(v[6])},
                       {TestBattleByte(v[7]), TestBattleByte(v[8]), TestBattleByte(v[9]), TestBattleByte(v[10])});
        } else if (kind == "masks") {
            stage.CellMasks(static_cast<std::uint32_t>(v[0]), static_cast<std::uint32_t>(v[1]), static_cast<std::uint32_t>(v[2]),
                            static_cast<std::uint32_t>(v[3]),
                            {TestBattleByte(v[4]), TestBattleByte(v[5]), TestBattleByte(v[6]), TestBattleByte(v[7])},
                            {TestBattleByte(v[8]), TestBattleByte(v[9]), TestBattleByte(v[10]), TestBattleByte(v[11])});
        } else if (kind == "respawn") {
            // The stage's anchor and the scenario's table-9 record that lists it.
            if (v[0] < 0 || v[0] > 31) {
                error = line.where + ": a respawn point is an index 0..31";
                return false;
            }
            groups.RespawnAnchor(static_cast<std::uint32_t>(v[0]), static_cast<std::int32_t>(v[1]), 0, static_cast<std::int32_t>(v[2]),
                                 static_cast<std::int32_t>(v[3]));
            scenario.Record(9, {static_cast<std::int32_t>(v[0]), 0});
        } else if (kind == "treasure") {
            if (!AddTreasure(line, v, treasures, scenario, error)) return false;
        } else if (kind == "spawn") {
            if (v[0] < 0 || v[0] > 63) {
                error = line.where + ": a spawn anchor is an index 0..63";
                return false;
            }
            groups.SpawnAnchor(static_cast<std::uint32_t>(v[0]), static_cast<std::int32_t>(v[1]), 0, static_cast<std::int32_t>(v[2]),
                               static_cast<std::int32_t>(v[3]));
        } else if (kind == "point") {
            if (v[0] < 0 || v[0] > 31) {
                error = line.where + ": a marked point is an index 0..31";
                return false;
            }
            groups.StonePoint(static_cast<std::uint32_t>(v[0]), static_cast<std::int32_t>(v[1]), static_cast<std::int32_t>(v[2]),
                              static_cast<std::int32_t>(v[3]), static_cast<std::int32_t>(v[4]));
        } else {
            stage.Cells(static_cast<std::uint32_t>(v[0]), static_cast<std::uint32_t>(v[1]), static_cast<std::uint32_t>(v[2]),
                        static_cast<std::uint32_t>(v[3]), TestBattleByte(v[4]), TestBattleByte(v[5]), TestBattleByte(v[6]));
        }
    }
    return true;
}

} // namespace

bool BuildTestBattle(const std::string& sourceFolder, STestBattleFiles* files, std::string& error) {
    fixtures::ScenarioWriter scenario;
    fixtures::StageWriter stage;
    fixtures::AreaGroupWriter groups;
    if (!ReadFieldSource(sourceFolder + "/battle/test_battle.txt", scenario, stage, groups, error)) return false;
    scenario.RawItem(8, BuildTestBattleParagraphs());
    files->scenario = scenario.Build();
    files->stage = stage.Build();
    files->areaGroups = groups.Build();
    fixtures::GimmickPackWriter packs;
    packs.Pack(200, 3, 1, {{2, 3, 0, 0}});
    // Packs 1..8 trigger the stage gimmicks of script indices 2, 4..9 and 3 (the yard
    // gate's closing last); no flag, no link.
    for (std::uint8_t gimmick : {2, 4, 5, 6, 7, 8, 9, 3}) packs.Pack(gimmick, 255, 255);
    // Pack 9: the yard's lever (script index 10).
    packs.Pack(10, 255, 255);
    // Packs 10..16: the chained ships brighten, the harbour unlinks, the moving ship
    // brightens and sails, its deck's fire is lit, the dummy ship brightens (script
    // indices 11..17).
    for (std::int32_t k = 0; k < kShipPacks; ++k) packs.Pack(static_cast<std::uint8_t>(11 + k), 255, 255);
    // Pack 17: the rolling stone (script index 18).
    packs.Pack(18, 255, 255);
    // Packs 18 and 19: the yard's acting point shown and hidden (script indices 19, 20).
    packs.Pack(19, 255, 255);
    packs.Pack(20, 255, 255);
    // Pack 20: the yard's drawbridge lowers (script index 21).
    packs.Pack(21, 255, 255);
    // Pack 21: the story fight's breakable gate closes (script index 22).
    packs.Pack(22, 255, 255);
    // Pack 22: the story fight's fire is lit (script index 23).
    packs.Pack(23, 255, 255);
    // Pack 23: the lantern beside it is lit (script index 24).
    packs.Pack(24, 255, 255);
    files->gimmickPacks = packs.Build();
    return true;
}

bool BuildScenarioBattle(const std::string& sourceFolder, std::uint32_t fileNumber, std::vector<std::uint8_t>* out,
                         std::string& error) {
    std::vector<SourceLine> lines, field;
    if (!ReadSourceLines(sourceFolder + "/battle/scenarios.txt", lines, error)) return false;
    if (!ReadSourceLines(sourceFolder + "/battle/test_battle.txt", field, error)) return false;
    fixtures::ScenarioWriter scenario;
    std::vector<std::int64_t> v;
    std::uint32_t placed = 0;
    for (const SourceLine& line : lines) {
        if (line.fields.empty()) continue;
        if (!ParseTestBattleNumbers(line, 1, v, error)) return false;
        if (line.fields[0] == "spawnpoint" || line.fields[0] == "wave") {
            if (!AddScenarioSpawnRecord(line, v, fileNumber, scenario, error)) return false;
            continue;
        }
        if (line.fields[0] != "placement" || v.size() != 8) {
            error = line.where + ": a scenario's line is a placement: file, slot, unit code, side, x, z, direction, gate link";
            return false;
        }
        if (v[7] < -1 || v[7] > 32767) {
            error = line.where + ": a gate link is a gimmick id, or -1 for none";
            return false;
        }
        if (v[0] != static_cast<std::int64_t>(fileNumber)) continue;
        scenario.Placement(static_cast<std::int32_t>(v[1]), static_cast<std::int32_t>(v[2]), static_cast<std::int32_t>(v[3]),
                           static_cast<std::int32_t>(v[4]), static_cast<std::int32_t>(v[5]), static_cast<std::int32_t>(v[6]),
                           static_cast<std::int32_t>(v[7]));
        ++placed;
    }
    if (placed == 0) {
        error = "battle/scenarios.txt places no unit for scenario file " + std::to_string(fileNumber);
        return false;
    }
    // The field's respawn points and treasures are listed by every battle fought on it.
    std::uint32_t treasures[2] = {};
    for (const SourceLine& line : field) {
        if (line.fields.empty() || (line.fields[0] != "respawn" && line.fields[0] != "treasure")) continue;
        if (!ParseTestBattleNumbers(line, 1, v, error)) return false;
        if (line.fields[0] == "treasure") {
            if (!AddTreasure(line, v, treasures, scenario, error)) return false;
            continue;
        }
        if (v.empty() || v[0] < 0 || v[0] > 31) {
            error = line.where + ": a respawn point is an index 0..31";
            return false;
        }
        scenario.Record(9, {static_cast<std::int32_t>(v[0]), 0});
    }
    scenario.RawItem(8, BuildTestBattleParagraphs());
    *out = scenario.Build();
    return true;
}

bool BuildCampField(const std::string& sourceFolder, std::vector<std::uint8_t>* stageFile, std::vector<std::uint8_t>* areaGroups,
                    std::string& error) {
    fixtures::ScenarioWriter unused;
    fixtures::StageWriter stage;
    fixtures::AreaGroupWriter groups;
    if (!ReadFieldSource(sourceFolder + "/battle/camp_field.txt", unused, stage, groups, error)) return false;
    *stageFile = stage.Build();
    *areaGroups = groups.Build();
    return true;
}

bool WriteTestBattle(const std::string& sourceFolder, EntrySink& sink) {
    STestBattleFiles files;
    std::string error;
    if (!BuildTestBattle(sourceFolder, &files, error)) return sink.Fail(error);
    std::vector<std::uint8_t> campStage, campGroups;
    if (!BuildCampField(sourceFolder, &campStage, &campGroups, error)) return sink.Fail(error);
    if (!sink.PutRaw(Writer::TestBattle, kTestStageEntry + kCampStage, std::move(campStage)) ||
        !sink.PutRaw(Writer::TestBattle, kTestAreaGroupEntry + kCampStage, std::move(campGroups)))
        return false;
    for (const std::uint32_t number : kScenarioBattleFiles) {
        std::vector<std::uint8_t> scenario;
        if (!BuildScenarioBattle(sourceFolder, number, &scenario, error)) return sink.Fail(error);
        if (!sink.PutRaw(Writer::TestBattle, kTestScenarioEntry + number, std::move(scenario))) return false;
    }
    return sink.PutRaw(Writer::TestBattle, kTestScenarioEntry, std::move(files.scenario)) &&
           sink.PutRaw(Writer::TestBattle, kTestStageEntry, std::move(files.stage)) &&
           sink.PutRaw(Writer::TestBattle, kTestAreaGroupEntry, std::move(files.areaGroups)) &&
           sink.PutRaw(Writer::TestBattle, kTestGimmickPackEntry, std::move(files.gimmickPacks));
}

} // namespace datagen
