/*
 * Gives the map tests a world they can script and step one frame at a time. The fixture adds
 * records to the fixture tables and sets bits in the shared game data block, then Frame drives the
 * map and its windows. The map reaches input, camera, sounds, effects and messages through the
 * scripted scene, which answers from plain fields and stores what it was asked. A test therefore
 * changes a field before a frame and reads the records after it. Pools, frame ops, running screen
 * and map are made in SetUp and taken down in TearDown.
 */
#pragma once
// The world map over fixture tables and a game data of the test's own, with a scene
// that records what the map asks of it and answers from the test's script.
#include "game/data/MonsterFixData.h"
#include "game/ui/camp/WorldMapShow.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/window/MenuValuePool.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/QueryFixture.h"
#include "tests/game/ui/RunningScreen.h"

#include <algorithm>
#include <array>
#include <utility>
#include <string>
#include <vector>

namespace wmaptest {

// The defaults describe a scene in which nothing has to be waited for: textures are loaded, the
// camera is active and still, talks are finished and boxes are shown and closed.
struct ScriptedScene : IWorldMapScene {
    SWorldMapPad pad;
    bool texturesLoaded = true, cameraActive = true, cameraMoving = false, talksFinished = true;
    bool messageShown = true, messageClosed = true, conversationHidden = true, projects = true, movies = false;
    bool stay = false;
    std::int32_t eventRuns = 0; // frames an event keeps running once one fired
    std::vector<std::uint32_t> systemSounds, soundEffects, effectsPlayed;
    std::vector<std::string> log;
    std::vector<SWorldMapMessage> messages, conversations;
    std::vector<std::uint32_t> previews;
    std::vector<std::pair<std::uint32_t, std::int32_t>> events;
    std::uint32_t nextHandle = 1;
    bool markerSpawned = false;
    SWorldMapMarkerPose lastPose;

    // Presses last for one read. The copy is taken first, then pressed, decide and cancel are
    // cleared, so setting decide once gives one decision however many frames follow. stickX is not
    // cleared and stays until the test changes it.
    SWorldMapPad ReadPad() override {
        const SWorldMapPad now = pad;
        pad.pressed = 0;
        pad.decide = pad.cancel = false;
        return now;
    }
    void RequestMapTextures(std::uint32_t id) override { log.push_back("textures " + std::to_string(id)); }
    bool AreMapTexturesLoaded() override { return texturesLoaded; }
    void ReleaseMapTextures() override { log.push_back("release textures"); }
    bool AreMoviesOn() override { return movies; }
    void RequestPreview(std::uint32_t id) override { previews.push_back(id); }
    void Fade(bool in, float, std::int32_t preset) override { log.push_back(std::string(in ? "fade in " : "fade out ") + std::to_string(preset)); }
    bool IsWorldMapCameraActive() override { return cameraActive; }
    bool IsCameraMoving() override { return cameraMoving; }
    void RestoreNormalCamera() override { log.push_back("normal camera"); }
    // Writes the point even when projects is false; only the return value tells of a miss. Screen
    // y goes into the third component and the height into the second, so (10, 20) at height 5
    // gives {10, 5, 20}.
    bool ProjectScreenToPlane(float x, float y, float height, float out[3]) override {
        out[0] = x;
        out[1] = height;
        out[2] = y;
        return projects;
    }
    // Records the question and answers no, so a check by itself starts no event here. The vector
    // keeps the order in which the map asked.
    bool CheckEvents(std::uint32_t kind, std::int32_t value) override {
        events.emplace_back(kind, value);
        return false;
    }
    // Counts down with each call that answers true: from 2 the answers are true, true, false. The
    // comparison before the decrement keeps the count from going below 0.
    bool IsEventRunning() override { return eventRuns > 0 && eventRuns--; }
    // Reading takes the request away, so a second call answers false until the test sets stay
    // again.
    bool TakeStayRequest() override { return std::exchange(stay, false); }
    void QueueTalk(std::uint32_t table, std::uint32_t talk) override {
        log.push_back("talk " + std::to_string(table) + " " + std::to_string(talk));
    }
    bool AreTalksFinished() override { return talksFinished; }
    void ShowMessage(const SWorldMapMessage& m) override { messages.push_back(m); }
    bool IsMessageShown() override { return messageShown; }
    bool IsMessageClosed() override { return messageClosed; }
    void ShowConversation(const SWorldMapMessage& m) override { conversations.push_back(m); }
    bool IsConversationHidden() override { return conversationHidden; }
    void OpenStartQuestion() override { log.push_back("question"); }
    // Handles count up from 1, so two effects of one test do not share one.
    std::uint32_t PlayEffect(std::uint32_t id, const float*, float, float) override {
        effectsPlayed.push_back(id);
        return nextHandle++;
    }
    void SpawnMarker(const float*) override { markerSpawned = true; }
    void RemoveMarker() override { markerSpawned = false; }
    void PoseMarker(const SWorldMapMarkerPose& pose) override { lastPose = pose; }
    void PlaySystemSound(std::uint32_t id) override { systemSounds.push_back(id); }
    void PlaySoundEffect(std::uint32_t id) override { soundEffects.push_back(id); }
    void RequestBattleFlag(std::uint32_t bit, bool on) override {
        log.push_back(std::string(on ? "flag set " : "flag clear ") + std::to_string(bit));
    }
    // Compares complete lines, so the text has to be spelled exactly as the methods above build
    // it, number included.
    bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

class WorldMapFixture : public querytest::QueryFixture {
protected:
    // The pools, frame ops and current frame come before the map, and the scene is handed over
    // before a test can start it. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        QueryFixture::SetUp();
        ASSERT_TRUE(CreateMenuValuePool(2048));
        SetListElementPool(kListElements, listElements);
        SetUIWindowFrameOps(&uitest::kRunningScreenOps);
        CMain::Instance()->SetCurrentFrame(reinterpret_cast<CFrame*>(&uitest::g_runningScreen));
        uitest::g_runningScreen = {};
        SetFrameStep(1);
        CAllDungeonFixData::Create();
        CUIWorldMapShow::Create();
        map = CUIWorldMapShow::GetInstance();
        ASSERT_NE(map, nullptr);
        map->SetScene(&scene);
    }
    // The map goes first, while the pools its lists draw on and the tables it reads still exist.
    // The pools end only after the frame pointer and the frame ops are cleared.
    void TearDown() override {
        CUIWorldMapShow::Destroy();
        CAllDungeonFixData::Destroy();
        CAllBattleEntryFixData::Destroy();
        CAllMonsterData::Destroy();
        CAllMonsterMemoFixData::Destroy();
        CMain::Instance()->SetCurrentFrame(nullptr);
        SetUIWindowFrameOps(nullptr);
        uitest::g_runningScreen = {};
        DestroyMenuValuePool();
        ClearListElementPool();
        QueryFixture::TearDown();
    }

    // A battle offered at a location (state 1 unless given).
    void Offer(std::int16_t battle, std::int16_t location, std::uint8_t kind = 1, std::uint8_t state = 1, bool anyLocation = false,
               std::int16_t key = 0) {
        querytest::AddFixtureRecord<CAllBtlSnFixData>(querytest::Scenario(battle, location, kind, key, anyLocation));
        // The state lives in the block, indexed by battle number, apart from the record. A state
        // of 0 leaves the record in the table but locked, and a test can withdraw a battle later
        // by writing 0 here.
        block->scenarioStates[battle] = state;
    }
    // Thirty-two locations share a word: location 12 is bit 12 of word 0, location 40 would be bit
    // 8 of word 1. The location must not be negative.
    void Open(std::int32_t location) { block->locationOpened[location / 32] |= 1u << (location % 32); }
    bool Opened(std::int32_t location) const { return ((block->locationOpened[location / 32] >> (location % 32)) & 1u) != 0; }
    void Dungeon(std::int8_t id, std::int16_t dx, std::int16_t dy, std::array<std::int8_t, 4> neighbours = {-1, -1, -1, -1},
                 std::uint8_t flagged = 0) {
        CDungeonFixData r;
        r.Reset();
        r.id = id;
        r.mapX = static_cast<std::uint16_t>(dx);
        r.mapY = static_cast<std::uint16_t>(dy);
        for (int i = 0; i < 4; ++i) r.neighbours[i] = neighbours[i];
        ASSERT_TRUE(fixtures::ReadInto(*CAllDungeonFixData::GetInstance(), fixtures::WriteRecord(r), true));
        if (flagged) CAllDungeonFixData::GetInstance()->FlagDungeonScenarios();
    }
    // Party positions 0..3 by character index (-1 empty).
    void Party(std::array<std::int8_t, 4> characters) {
        for (int i = 0; i < 4; ++i) block->party.positions[i] = characters[i];
    }
    // One frame as the program's frame runs it: the focus window's input, the screen
    // (the map), then every registered window.
    void Frame() {
        uitest::g_runningScreen.TakeInput();
        map->Update();
        uitest::g_runningScreen.UpdateWindows();
    }
    // Frames until the map reaches the state, at most limit; whether it did.
    bool RunTo(std::uint32_t state, int limit = 2000) {
        // The state is looked at before each frame, so a map already there runs none, and once
        // more after the last: with a limit of 10, a state reached by the tenth frame still
        // counts.
        for (int i = 0; i < limit; ++i) {
            if (map->GetState() == state) return true;
            Frame();
        }
        return map->GetState() == state;
    }
    // One entry for each change, read after a frame: a hundred frames in 9 give a single 9, while
    // a return to 28 gives a second 28. The state before the first frame is not recorded, nor is
    // one entered and left within a frame.
    std::vector<std::uint32_t> Trace(int frames) {
        std::vector<std::uint32_t> states;
        for (int i = 0; i < frames; ++i) {
            Frame();
            if (states.empty() || states.back() != map->GetState()) states.push_back(map->GetState());
        }
        return states;
    }

    static constexpr std::uint32_t kListElements = 1024;
    // One array serves every test in turn, so nothing may hold an element of it past TearDown.
    static inline CListElement listElements[kListElements];
    ScriptedScene scene;
    CUIWorldMapShow* map = nullptr;
};

} // namespace wmaptest
