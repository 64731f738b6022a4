/*
 * Drives the event-script manager without the real game services: commands that reach the service
 * object become text lines a test can look up, and queries answer from public fields the test sets
 * beforehand. A few calls also act on the battle, so a spawn fills an event slot, a removal resets
 * one, and a turn or walk changes the unit that owns the actor. The fixture publishes the
 * environment, creates the manager and hands it the recorder. A test then places units, loads
 * scripts and runs updates. The battle is reached through its singleton, so the fixture's set-up
 * must come first.
 */
#pragma once
// The pieces an event-script test stands on: a battle world and environment over the
// system heap, the gossip manager with services that record what the commands asked
// for, and scripts built by the fixture writer attached as the container.
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/EventManagers.h"
#include "game/battle/scene/EventScriptServices.h"
#include "game/data/UnitKey.h"
#include "tests/game/battle/scene/EventScriptUnitPlacer.h"
#include "tests/game/battle/scene/SceneBattleTest.h"
#include "tools/fixtures/EventScriptWriter.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Every call is logged as "Name a b c" (integers, floats with one decimal).
class RecordingEventServices : public IEventScriptServices {
public:
    // Lines stay in call order and repeats are kept, so a test can count them. Clear the list
    // between phases, or an earlier line will satisfy a later check.
    std::vector<std::string> calls;
    std::uint32_t frameStep = 1;
    // 536 is one past the last unit slot scanned here, so by default no unit is the controlled
    // one. A test sets a real slot to change that.
    std::uint32_t controlledSlot = 536;
    std::uint8_t mainByte = 0;
    bool hasGameData = true;
    bool modelsValid = true;
    // From here down are mostly answers for the queries. The matching commands only log:
    // StartSubFade leaves the fade flags alone, Shake does not set shaking and PauseBGM does not
    // set bgmPaused. A test that waits on such a state must change the field itself.
    bool fade = false, fadeActiveA = false, fadeActiveB = false;
    float fadeRemainingA = 0.0f, fadeRemainingB = 0.0f;
    bool camera = false, flyDone = true, shaking = false, pooled = false, messagePanelIdle = true;
    std::int32_t cameraType = 0, requestedCameraType = -1;
    std::uint32_t targetBgm = 0xFFFFFFFFu, rememberedBgm = 0xFFFFFFFFu;
    bool bgmPaused = false, backRead = false;
    // One counter serves both sounds and effects. A first sound gets 0x10000, so stopping it logs
    // "StopSE 65536".
    std::uint32_t nextHandle = 0x10000;
    // Keyed by kind * 10000 + id, the sum GetTalkRecord looks up. Kind 2, id 15 is stored under
    // 20015; ids must stay below 10000 or two kinds share a key.
    std::map<std::int32_t, SEventTalkRecord> talks;
    std::vector<std::uint32_t> scriptsInUse;
    std::map<std::uint32_t, std::int32_t> paragraphValues;
    std::vector<std::uint32_t> seen;
    std::int8_t musicBase = 10;

    // Values travel as double, which holds every 32-bit integer exactly, so slots, handles and
    // 0xFFFFFFFF print without loss. Integer arguments need the explicit double() because a braced
    // list refuses the narrowing conversion.
    void Log(const char* name, std::initializer_list<double> values = {}) {
        std::string line = name;
        for (double v : values) {
            char text[32];
            // A whole number prints without decimals even when it came from a float: a yaw of 0.0
            // logs as "0", a quarter turn of 1.5708 as "1.6". A small non-zero value such as 0.04
            // logs as "0.0", which is a different text from "0".
            if (v == static_cast<double>(static_cast<long long>(v))) {
                std::snprintf(text, sizeof text, " %lld", static_cast<long long>(v));
            } else {
                std::snprintf(text, sizeof text, " %.1f", v);
            }
            line += text;
        }
        calls.push_back(line);
    }
    // The whole line must match, arguments included; "Motion 10" does not find "Motion 10 77".
    bool Called(const std::string& line) const {
        for (const std::string& call : calls) {
            if (call == line) return true;
        }
        return false;
    }

    std::uint32_t GetFrameStep() const override { return frameStep; }
    // Each draw is 0 whatever the range, so random choices come out the same on every run.
    std::uint32_t RandomInt(std::int32_t) override { return 0; }
    void RequestActorMotion(std::int32_t actor, std::int32_t motion) override { Log("Motion", {double(actor), double(motion)}); }
    void SetActorMotionFlag(std::int32_t actor, bool on) override { Log("MotionFlag", {double(actor), on ? 1.0 : 0.0}); }
    // A negative actor has no valid model even while modelsValid is set. Clearing the flag holds
    // back scripts that wait for a spawned unit to be ready.
    bool IsActorModelValid(std::int32_t actor) const override { return modelsValid && actor >= 0; }
    // With a walk speed the unit of the actor (the actor is its slot) steps along the
    // angle, as the actor's input would move it.
    float walkSpeed = 0.0f;
    void SetActorInputAngle(std::int32_t actor, float angle) override;
    void SetActorLocation(std::int32_t actor, const Vector4& at, float yaw) override;
    void SetActorActionOption(std::int32_t actor, std::int32_t option) override { Log("ActionOption", {double(actor), double(option)}); }
    // Only the leader and the count are logged; the member list is not recorded.
    bool FormActorGroup(std::int32_t leader, const std::int32_t*, std::uint32_t count) override {
        Log("FormGroup", {double(leader), double(count)});
        return true;
    }
    std::uint32_t SpawnUnit(std::uint32_t kind, const Vector4& at, float direction, const CUnitKey& key) override;
    void RemoveArmyUnit(std::uint32_t slot) override;
    void SpawnCrowdActor(std::uint32_t slot) override { Log("CrowdActor", {double(slot)}); }
    std::uint32_t GetControlledUnitSlot() const override { return controlledSlot; }
    void SetBattleInputEnabled(bool on) override { Log("BattleInput", {on ? 1.0 : 0.0}); }
    void SetSpawnPointState(std::uint32_t point, std::uint32_t state) override { Log("SpawnPointState", {double(point), double(state)}); }
    bool HasConditionManager() const override { return true; }
    void AddCondition(std::uint32_t slot, std::int32_t id) override { Log("AddCondition", {double(slot), double(id)}); }
    void RemoveCondition(std::uint32_t slot, std::int32_t id) override { Log("RemoveCondition", {double(slot), double(id)}); }
    CUnitKey FindFamilyKey(std::int32_t id) const override { return CUnitKey::Make(static_cast<std::uint16_t>(id), 0); }
    CUnitKey FindMonsterKey(std::int32_t id) const override { return CUnitKey::Make(static_cast<std::uint16_t>(id), 2); }
    // The byte is written even when the result is false, so the caller has to go by the return
    // value. hasGameData also decides the result of GetGameMusicNumber.
    bool GetMainCharacterByte(std::uint8_t* out) const override {
        *out = mainByte;
        return hasGameData;
    }
    // The ground is level at 7, unlike the height 0 that Place gives, so a looked-up height shows
    // in the log.
    float GetHeightfieldHeight(float, float) const override { return 7.0f; }
    bool HasCameraManager() const override { return camera; }
    std::int32_t GetCameraType() const override { return cameraType; }
    std::int32_t GetRequestedCameraType() const override { return requestedCameraType; }
    void RequestCameraType(std::int32_t type, std::uint8_t keep) override { Log("CameraType", {double(type), double(keep)}); }
    void StartCameraPath(std::int32_t path, const Vector4& a1, const Vector4& a2, std::int32_t t1, std::int32_t t2,
                         std::int32_t preset, std::uint8_t flag) override {
        Log("CameraPath", {double(path), a1.x, a1.y, a1.z, a2.x, a2.y, a2.z, double(t1), double(t2), double(preset), double(flag)});
    }
    void StartCameraTurnPath(std::int32_t time, float yaw) override { Log("CameraTurn", {double(time), yaw}); }
    bool IsFlyThroughDone() const override { return flyDone; }
    void StartTalkCamera(float a, float b, std::uint8_t flag, std::uint8_t keep) override {
        Log("TalkCamera", {a, b, double(flag), double(keep)});
    }
    void CloseTalkCamera(std::uint8_t closing) override { Log("CloseTalkCamera", {double(closing)}); }
    void Shake(std::int32_t type) override { Log("Shake", {double(type)}); }
    bool IsCameraShaking() const override { return shaking; }
    bool HasScreenFade() const override { return fade; }
    void StartSubFade(std::uint32_t dir, float seconds, std::int32_t preset) override {
        Log("SubFade", {double(dir), seconds, double(preset)});
    }
    void StartFadeFrames(std::uint32_t dir, float frames, std::int32_t preset) override {
        Log("FadeFrames", {double(dir), frames, double(preset)});
    }
    bool IsFadeActiveA() const override { return fadeActiveA; }
    bool IsFadeActiveB() const override { return fadeActiveB; }
    float GetFadeRemainingA() const override { return fadeRemainingA; }
    float GetFadeRemainingB() const override { return fadeRemainingB; }
    std::uint32_t PlaySE(std::uint32_t category, std::uint32_t index) override {
        Log("SE", {double(category), double(index)});
        return nextHandle++;
    }
    std::uint32_t PlaySEAt(std::uint32_t category, std::uint32_t index, const Vector4& at) override {
        Log("SEAt", {double(category), double(index), at.x, at.z});
        return nextHandle++;
    }
    void StopSE(std::uint32_t handle) override { Log("StopSE", {double(handle)}); }
    // Besides logging, this makes the id the current target, so a later GetTargetBGMId sees the
    // request. The float argument is left out of the line: id 12 logs as "BGM 12 1 0 0" when the
    // three bytes are 1, 0 and 0.
    void RequestBGM(std::uint32_t id, float, std::uint8_t a, std::uint8_t b, std::uint8_t c) override {
        Log("BGM", {double(id), double(a), double(b), double(c)});
        targetBgm = id;
    }
    void StopBGM(std::uint32_t ms) override { Log("StopBGM", {double(ms)}); }
    void PauseBGM() override { Log("PauseBGM"); }
    void ResumeBGM() override { Log("ResumeBGM"); }
    bool IsBGMPaused() const override { return bgmPaused; }
    std::uint32_t GetTargetBGMId() const override { return targetBgm; }
    std::uint32_t GetRememberedBGMId() const override { return rememberedBgm; }
    void PlayVoice(std::int32_t voice) override { Log("Voice", {double(voice)}); }
    // Record 3 is the one with third byte 1; its base is musicBase.
    bool GetMusicRecord(std::uint32_t index, std::int8_t* first, std::uint8_t* third) const override {
        *first = index == 3 ? musicBase : 0;
        *third = index == 3 ? 1 : 0;
        return true;
    }
    std::int32_t GetScenarioMusic(std::int32_t scenario) const override { return scenario == 0 ? 30 : scenario; }
    bool GetGameMusicNumber(std::uint32_t* out) const override {
        *out = 250;
        return hasGameData;
    }
    bool IsPooledEffect(std::int32_t) const override { return pooled; }
    std::uint32_t PlayEffectAt(std::int32_t id, const Vector4& at) override {
        Log("Effect", {double(id), at.x, at.y, at.z});
        // The low 16 bits carry the effect id and the high 16 the low half of the counter. From a
        // fresh counter, effect 5 returns 0x00000005 and a second one 0x00010005. Ids must fit in
        // 16 bits, since StopEffect logs only that half.
        return (nextHandle++ << 16) | static_cast<std::uint32_t>(id);
    }
    void PlayPooledEffectAt(std::int32_t id, const Vector4& at) override { Log("PooledEffect", {double(id), at.x}); }
    std::uint32_t PlayEffectScaled(std::int32_t id, const Vector4&, float scale) override {
        Log("EffectScaled", {double(id), scale});
        return (nextHandle++ << 16) | static_cast<std::uint32_t>(id);
    }
    void StopEffect(std::uint32_t handle, std::uint8_t immediate) override {
        Log("StopEffect", {double(handle & 0xFFFFu), double(immediate)});
    }
    void PostNotice(std::int32_t kind, std::int32_t id) override { Log("Notice", {double(kind), double(id)}); }
    bool HasMessagePanel() const override { return true; }
    // Written without Log, which takes numbers only. The text must not be null, as it is appended
    // to a std::string.
    void SetMessagePanelText(const char* text) override { calls.push_back(std::string("Panel ") + text); }
    bool IsMessagePanelIdle() const override { return messagePanelIdle; }
    void ResetMessagePanel() override { Log("ResetPanel"); }
    void SetMarker(std::uint32_t slot, float x, float z, std::uint32_t unit) override {
        Log("Marker", {double(slot), x, z, double(unit)});
    }
    void AddFlashMarker(float x, float z, std::uint32_t unit) override { Log("Flash", {x, z, double(unit)}); }
    void ClearMarker(std::uint32_t slot) override { Log("ClearMarker", {double(slot)}); }
    bool GetTalkRecord(std::int32_t kind, std::int32_t id, SEventTalkRecord* out) const override {
        auto it = talks.find(kind * 10000 + id);
        // On a miss the output record is left untouched.
        if (it == talks.end()) return false;
        *out = it->second;
        return true;
    }
    const char* GetGameText(std::int32_t row) const override {
        // Row 3406 is the one text with a %s in it, for scripts whose message takes a name.
        if (row == 3401 + 5) return "Beware %s!";
        return "text";
    }
    const char* GetFamilyName(std::int32_t) const override { return "Aren"; }
    void MarkEventScriptSeen(std::uint32_t n) override { seen.push_back(n); }
    void ReportEventAnswer(std::uint32_t n, bool yes) override { Log("Answer", {double(n), yes ? 1.0 : 0.0}); }
    std::uint32_t ListEventScriptsInUse(std::uint32_t* out, std::uint32_t capacity) const override {
        std::uint32_t n = 0;
        for (std::uint32_t s : scriptsInUse) {
            // Fills at most capacity entries and returns the number written, not the number in
            // use: three scripts with room for two give 2.
            if (n < capacity) out[n++] = s;
        }
        return n;
    }
    bool IsBackReadActive() const override { return backRead; }
    void PlayMovie(std::int32_t movie) override { Log("Movie", {double(movie)}); }
    void ApplyMovieAftermath(std::int32_t movie) override { Log("Aftermath", {double(movie)}); }
    void MarkMovieSeen(std::uint32_t movie) override { Log("MovieSeen", {double(movie)}); }
    void MarkNoticeShown(std::uint32_t notice) override { Log("NoticeShown", {double(notice)}); }
    bool SetParagraphValue(std::uint32_t entry, std::int32_t value) override {
        paragraphValues[entry] = value;
        return true;
    }
    void SetRealTimeUpdaterRunning(bool on) override { Log("RealTime", {on ? 1.0 : 0.0}); }
};

// The unit whose actor it is.
inline CArmy* EventTestActorUnit(std::int32_t actor) {
    CBattle* battle = CBattle::GetInstance();
    // Searches by actor number because it need not equal the slot: a unit spawned into slot 520
    // has actor 120. The lowest active slot wins, so a unit placed in slot 120 would hide that
    // one. Without a battle the loop never starts and the result is null.
    for (std::uint32_t slot = 0; battle != nullptr && slot < 536; ++slot) {
        CArmy& unit = battle->GetArmy(slot);
        if (unit.IsActive() && unit.GetActorId() == actor) return &unit;
    }
    return nullptr;
}

// The location is only logged; the unit keeps its position and takes just the yaw.
inline void RecordingEventServices::SetActorLocation(std::int32_t actor, const Vector4& at, float yaw) {
    Log("Location", {double(actor), at.x, at.z, yaw});
    // The turn lands at once: the unit of the actor takes the yaw.
    if (CArmy* unit = EventTestActorUnit(actor)) unit->SetDirection(yaw);
}

inline void RecordingEventServices::SetActorInputAngle(std::int32_t actor, float angle) {
    Log("InputAngle", {double(actor), angle});
    CArmy* unit = EventTestActorUnit(actor);
    // With the default speed of 0 the call is only logged, and the test moves the unit itself with
    // SetPosition.
    if (unit == nullptr || walkSpeed <= 0.0f) return;
    Vector4 at = unit->GetPosition();
    // Angle 0 points along +z and a quarter turn along +x, hence sine for x and cosine for z. At
    // speed 50, angle 0 adds 50 to z on each call; the height does not change.
    at.x += std::sin(angle) * walkSpeed;
    at.z += std::cos(angle) * walkSpeed;
    unit->SetPosition(at);
}

inline std::uint32_t RecordingEventServices::SpawnUnit(std::uint32_t kind, const Vector4& at, float direction,
                                                       const CUnitKey& key) {
    Log("Spawn", {double(kind), double(key.id), double(key.kind), at.x, at.y, at.z, direction});
    // The unit is placed on side 0 whatever kind says; kind appears only in the log. The result is
    // the slot taken, 520 to 535, or 536 when all of them are active or there is no battle.
    return PlaceEventScriptUnit(0, at, direction, key);
}

inline void RecordingEventServices::RemoveArmyUnit(std::uint32_t slot) {
    Log("Remove", {double(slot)});
    // The slot is not range-checked here, so it must be a real unit slot. Without a battle the
    // removal is only logged.
    if (CBattle* battle = CBattle::GetInstance()) battle->GetArmy(slot).Reset(slot);
}

// Base fixture for event-script tests. It owns the environment, the recorder and the script bytes,
// which as members outlive the manager that TearDown destroys.
class EventScriptWorld : public SceneBattleTest {
protected:
    void SetUp() override {
        SceneBattleTest::SetUp();
        env_.Reset();
        CBattleEnv::SetInstance(&env_);
        CGossipEventMgr::Create();
        // A fatal assertion leaves SetUp at once, so the next line never dereferences a null
        // manager.
        ASSERT_NE(CGossipEventMgr::GetInstance(), nullptr);
        mgr().SetServices(&services_);
    }
    void TearDown() override {
        // Takes things down in the reverse order of SetUp: the manager goes first, while the
        // environment and the battle are still in place.
        CGossipEventMgr::Destroy();
        CBattleEnv::SetInstance(nullptr);
        SceneBattleTest::TearDown();
    }

    // Valid only between Create in SetUp and Destroy in TearDown, as the pointer is not checked.
    CGossipEventMgr& mgr() { return *CGossipEventMgr::GetInstance(); }
    CBattle& battle() { return *CBattle::GetInstance(); }

    // Scripts 0..n-1 become the container.
    void Load(const std::vector<fixtures::Bytes>& scripts) {
        // Kept in a member so that the bytes passed to AttachContainer last beyond this call. The
        // next Load replaces them.
        container_ = fixtures::BuildEventScriptContainer(scripts);
        // A failure here leaves only Load; the test body goes on with the failure recorded.
        ASSERT_TRUE(mgr().AttachContainer(container_.data(), container_.size()));
    }
    // A single script becomes number 0, the number to request afterwards.
    void Load(const fixtures::EventScriptWriter& script) { Load(std::vector<fixtures::Bytes>{script.Build()}); }
    // A unit standing in the slot: key, side, position and an actor of the slot's number.
    CArmy& Place(std::uint32_t slot, CUnitKey key, float x = 0.0f, float z = 0.0f, std::int32_t side = 0) {
        // The facing is not set, so a test that depends on it calls SetDirection. The reference
        // returned lets a test override a default, for instance replacing the flags to hide the
        // unit.
        CArmy& unit = battle().GetArmy(slot);
        unit.SetKey(key);
        unit.SetSide(side);
        unit.SetPosition({x, 0.0f, z, 1.0f});
        unit.SetActorId(static_cast<std::int32_t>(slot));
        unit.SetFlags(1);
        return unit;
    }
    // Runs updates until the interpreter is idle or the count runs out; the count used.
    int RunUntilIdle(int limit) {
        // The state is checked after each update, so at least one runs even if the interpreter was
        // idle already, and that case returns 1. If the limit runs out, or is 0, the result is -1,
        // which keeps a stuck script from hanging the test.
        for (int i = 1; i <= limit; ++i) {
            mgr().Update();
            if (mgr().m_runState == CGossipEventMgr::kIdle) return i;
        }
        return -1;
    }

    CBattleEnv env_;
    RecordingEventServices services_;
    fixtures::Bytes container_;
};
