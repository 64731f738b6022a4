/*
 * Drives the sound-effect engine through a rig whose mixer output can be read back, and checks
 * limits, variation choice, stealing, start positions, fades, mute and the values that reach the
 * mixer. Each test describes sounds in a plan, builds the bank images from it, attaches them to a
 * slot and calls the engine. Play puts the new instance at the tail of the active list, so the
 * head is the oldest. Step then runs the ticks that carry out starts, fades and flagged stops,
 * which is why many expectations differ before and after it. The bank is declared ahead of the rig
 * and so outlives it.
 */
#include "SeTestRig.h"

#include <cmath>
#include <limits>
#include <set>

namespace {

using namespace fzsl;
using namespace fzsl::impl::se;
using setest::EngineRig;
using setest::Request;

// Index of the layer the instance's first voice plays.
int PlayedLayer(const EngineRig& rig, const SSeInstance* inst) {
    // A voice points at its layer record inside the attached bank, so comparing addresses tells
    // layers apart even when their contents are nearly the same. A voice whose layer lies outside
    // the sound yields -1.
    SBankImages images;
    rig.engine.GetBankData(inst->slot, inst->bank, &images);
    const std::uint8_t* sound = FindSound(images.header, inst->sound);
    for (int i = 0; i < ReadSoundRecord(sound).layerCount; ++i)
        if (FindLayer(sound, i) == inst->voices->layer) return i;
    return -1;
}

// Sounds 0 and 1 have a maximum of their own, 2 and 3 share group 1, and 4 to 6 serve the slot
// limit. Each lasts 48000 frames, one second, while only a few 10 ms ticks run. An instance that
// disappears was therefore stopped and did not end by itself.
TEST(FzslSeEngine, SoundGroupAndSlotLimits) {
    fixtures::WaveBankPlan plan;
    for (int i = 0; i < 7; ++i) plan.sounds.push_back(setest::OneLayerSound(48000, 5));
    plan.sounds[0].maxInstances = 2;
    plan.sounds[1].maxInstances = 2;
    // With 0x0010 a sound that meets a full limit is turned away instead of pushing out an older
    // one.
    plan.sounds[1].flags = 0x0010;
    plan.sounds[2].groupId = plan.sounds[3].groupId = 1;
    plan.sounds[2].groupMax = plan.sounds[3].groupMax = 2;
    plan.sounds[5].priority = 9;
    plan.sounds[6].flags = 0x0010;
    const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);

    struct Row {
        const char* what;
        std::uint8_t plays[3];
        std::uint32_t activeAfterTick;
        bool firstStopped;
    } rows[] = {
        {"sound maximum stops the oldest", {0, 0, 0}, 2, true},
        {"sound maximum with 0x0010 refuses the new one", {1, 1, 1}, 2, false},
        {"group maximum stops the oldest of the group", {2, 3, 2}, 2, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EngineRig rig;
        ASSERT_EQ(rig.Attach(0, 0, bank), kFzslOk);
        // The loop index is the request id, so the head tells which instance survived: id 1 once
        // the oldest was stopped, id 0 when the third play was refused. A refusal by a limit still
        // returns kFzslOk, which leaves the active count to tell the two apart.
        for (std::uint32_t i = 0; i < 3; ++i) ASSERT_EQ(rig.engine.Play(Request(r.plays[i], i), false), kFzslOk);
        // Stopping the oldest only flags it with kInstStop. It stays in the list until the next
        // tick, hence three instances here and two after Step.
        EXPECT_EQ(rig.ActiveCount(), r.firstStopped ? 3u : 2u);
        EXPECT_EQ((rig.engine.Active().head->flags & kInstStop) != 0, r.firstStopped);
        rig.Step();
        EXPECT_EQ(rig.ActiveCount(), r.activeAfterTick);
        EXPECT_EQ(rig.engine.Active().head->requestId, r.firstStopped ? 1u : 0u);
    }

    // Slot maximum 1: a higher priority replaces at once, 0x0010 refuses an equal one.
    EngineRig rig;
    ASSERT_EQ(rig.Attach(0, 0, bank), kFzslOk);
    // The last argument selects which members are taken: 1 for the first, 2 for the second, 4 for
    // the third. Here it is the maximum of one.
    ASSERT_EQ(rig.engine.SetSlotParams(0, SSlotParams{0, 1, 1.0f}, 2), kFzslOk);
    ASSERT_EQ(rig.engine.Play(Request(4, 1), false), kFzslOk);
    rig.Step();
    ASSERT_EQ(rig.engine.Play(Request(5, 2), false), kFzslOk);
    // The slot limit removes the loser within Play itself; no Step is needed before the count is
    // back at one.
    ASSERT_EQ(rig.ActiveCount(), 1u);
    EXPECT_EQ(rig.engine.Active().head->requestId, 2u);
    rig.Step();
    ASSERT_EQ(rig.engine.Play(Request(4, 3), false), kFzslOk);  // priority 5 below 9: refused
    EXPECT_EQ(rig.engine.Active().head->requestId, 2u);
    ASSERT_EQ(rig.engine.Play(Request(0, 4), false), kFzslOk);  // 0 + 5 below 9: refused too
    ASSERT_EQ(rig.engine.SetSlotParams(0, SSlotParams{0, 1, 1.0f}, 2), kFzslOk);
    // Request 2 with its priority 9 would turn away the next play of priority 5, so the slot has
    // to be emptied first.
    rig.engine.StopBankNow(0, 0);
    ASSERT_EQ(rig.engine.Play(Request(4, 5), false), kFzslOk);
    rig.Step();
    ASSERT_EQ(rig.engine.Play(Request(6, 6), false), kFzslOk);  // equal priority, plus one for 0x0010
    ASSERT_EQ(rig.ActiveCount(), 1u);
    EXPECT_EQ(rig.engine.Active().head->requestId, 5u);
    ASSERT_EQ(rig.engine.Play(Request(4, 7), false), kFzslOk);  // equal priority replaces
    EXPECT_EQ(rig.engine.Active().head->requestId, 7u);
    // Each of these calls selects just the member that is out of range: 101, then 9, then 1.5.
    EXPECT_EQ(rig.engine.SetSlotParams(0, SSlotParams{101, 1, 1.0f}, 1), kFzslBadArgument);
    EXPECT_EQ(rig.engine.SetSlotParams(0, SSlotParams{0, 9, 1.0f}, 2), kFzslBadArgument);
    EXPECT_EQ(rig.engine.SetSlotParams(0, SSlotParams{0, 0, 1.5f}, 4), kFzslBadArgument);
}

TEST(FzslSeEngine, VariationModes) {
    fixtures::WaveBankPlan plan;
    plan.sounds.resize(201);
    for (auto& s : plan.sounds) s.present = false;
    // The three layers differ only in their variation number. Bits 0x3000 of the flags decide how
    // a play picks one of them, and counted decides whether the sound states its three variations
    // or leaves the count at 0.
    auto variations = [](std::uint16_t mode, bool counted) {
        fixtures::WaveSoundPlan s;
        s.flags = static_cast<std::uint16_t>(0x0020 | mode);
        s.variationCount = counted ? 3 : 0;
        for (std::uint8_t v = 0; v < 3; ++v) {
            s.layers.push_back(setest::PcmLayer(16));
            s.layers.back().variation = v;
        }
        return s;
    };
    plan.sounds[0] = variations(0x1000, true);
    plan.sounds[1] = variations(0x2000, true);
    plan.sounds[2] = variations(0x3000, true);
    plan.sounds[3] = variations(0x0000, false);
    plan.sounds[200] = variations(0x1000, false);
    const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);
    // The loop below makes 1500 plays without a single Step, so with four voices the later plays
    // must take over voices of earlier ones.
    EngineRig rig(4);
    ASSERT_EQ(rig.Attach(0, 0, bank), kFzslOk);
    // The instance just played is at the tail, so its layer must be read before the next play.
    auto play = [&](std::uint8_t sound) {
        EXPECT_EQ(rig.engine.Play(Request(sound), false), kFzslOk);
        return PlayedLayer(rig, rig.engine.Active().tail);
    };
    int last = -1;
    std::set<int> seen0, seen3, seen200;
    for (int i = 0; i < 300; ++i) {
        const int t = play(0);
        // Mode 0x1000 with a count does not pick the same variation twice running. The start value
        // -1 is no layer, so the first round passes too.
        EXPECT_NE(t, last);
        last = t;
        seen0.insert(t);
        // Mode 0x2000 goes 0, 1, 2, 0 and so on. The plays of the other sounds in between must not
        // move its position.
        EXPECT_EQ(play(1), i % 3);
        EXPECT_EQ(play(2), 0);
        seen3.insert(play(3));
        const int u = play(200);
        // The same mode as sound 0 but without a count, at index 200: layer 0 is not picked, and
        // only 1 and 2 turn up.
        EXPECT_NE(u, 0);
        seen200.insert(u);
    }
    // If the choice is even, one given variation stays out of 300 plays with a chance of
    // (2/3)^300, about 10^-53, so the check on the full set does not fail by bad luck.
    EXPECT_EQ(seen0.size(), 3u);
    EXPECT_EQ(seen3.size(), 3u);
    EXPECT_EQ(seen200, (std::set<int>{1, 2}));
}

TEST(FzslSeEngine, StealingRespectsPriority) {
    fixtures::WaveBankPlan plan;
    // The second argument is the priority: 5, 1 and 9. The first two plays fill both voices with
    // priority 5.
    plan.sounds = {setest::OneLayerSound(48000, 5), setest::OneLayerSound(48000, 1), setest::OneLayerSound(48000, 9)};
    const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);
    EngineRig rig(2);
    ASSERT_EQ(rig.Attach(0, 0, bank), kFzslOk);
    ASSERT_EQ(rig.engine.Play(Request(0, 1), false), kFzslOk);
    ASSERT_EQ(rig.engine.Play(Request(0, 2), false), kFzslOk);
    rig.Step();
    // Priority 1 may not take a voice from priority 5. Unlike a refusal by a limit, lack of a
    // voice is reported as an error, and the active list stays as it was.
    EXPECT_EQ(rig.engine.Play(Request(1, 3), false), kFzslPlatformFailure);
    EXPECT_EQ(rig.ActiveCount(), 2u);
    // Priority 9 takes the voice of the oldest instance, request 1, during the call. Requests 2
    // and 4 remain, in that order.
    ASSERT_EQ(rig.engine.Play(Request(2, 4), false), kFzslOk);
    ASSERT_EQ(rig.ActiveCount(), 2u);
    EXPECT_EQ(rig.engine.Active().head->requestId, 2u);
    EXPECT_EQ(rig.engine.Active().tail->requestId, 4u);
    rig.Step();
    EXPECT_EQ(rig.engine.FreeVoiceCount(), 0u);
}

// The layer's frames are a ramp, so the first frames heard name the begin frame.
TEST(FzslSeEngine, StartPositionSkipsDelayLimitAndWrapsIntoTheLoop) {
    fixtures::WaveBankPlan plan;
    fixtures::WaveSoundPlan looping;
    looping.layers.push_back(fixtures::WaveLayerPlan{});
    // The highest sample is 4799 x 6 = 28794, which still fits 16 bits, so the ramp never wraps.
    for (int i = 0; i < 4800; ++i) looping.layers[0].samples.push_back(static_cast<std::int16_t>(i * 6));
    looping.layers[0].flags = 0x01;
    looping.layers[0].loopStart = 800;
    // The copy keeps loopStart at 800; clearing the flag alone has to stop the loop.
    fixtures::WaveSoundPlan plain = looping;
    plain.layers[0].flags = 0;
    fixtures::WaveSoundPlan limited = setest::OneLayerSound(48000);
    limited.limitMs = 100;
    // The delay of 50 ms and the limit of 100 ms both lie before the start of 200 ms used below.
    limited.layers[0].delayMs = 50;
    plan.sounds = {looping, plain, limited};
    const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);

    {
        EngineRig rig;
        ASSERT_EQ(rig.Attach(0, 0, bank), kFzslOk);
        SSePlayRequest r = Request(0);
        r.startMs = 150;  // 7200 frames: 800 + (6400 mod 4000) = 3200
        ASSERT_EQ(rig.engine.Play(r, false), kFzslOk);
        rig.Step();
        std::vector<float> mix(2 * plat::snd::kPassFrames);
        plat::snd::Engine* engine = FzslDeviceGetEngine(rig.device);
        ASSERT_EQ(plat::snd::TakeCapturedMix(engine, mix.data(), plat::snd::kPassFrames), plat::snd::kPassFrames);
        engine->Release();
        // The checks divide by the first sample, so it must not be zero.
        ASSERT_GT(mix[0], 0.0f);
        // The mix is interleaved stereo, so frame k of the left side is at 2 * k. Dividing by the
        // first frame cancels the gain: for k = 100 the ramp gives 3300 / 3200 = 1.03125.
        for (int k : {1, 10, 100}) EXPECT_NEAR(mix[2 * k] / mix[0], (3200.0 + k) / 3200.0, 1e-5) << k;
    }
    // Both starts of 200 ms leave nothing to play. The plain sound has 4800 frames, 100 ms, and no
    // loop to wrap into. The limited one still has samples at that point, but its limit of 100 ms
    // is over.
    const std::pair<std::uint8_t, std::uint32_t> silent[] = {{1, 200}, {2, 200}};
    for (auto [sound, start] : silent) {
        SCOPED_TRACE(int(sound));
        EngineRig rig;
        ASSERT_EQ(rig.Attach(0, 0, bank), kFzslOk);
        SSePlayRequest r = Request(sound);
        r.startMs = start;
        ASSERT_EQ(rig.engine.Play(r, false), kFzslOk);
        rig.Step();
        EXPECT_EQ(rig.ActiveCount(), 0u);
        std::vector<float> mix(2 * plat::snd::kPassFrames);
        plat::snd::Engine* engine = FzslDeviceGetEngine(rig.device);
        plat::snd::TakeCapturedMix(engine, mix.data(), plat::snd::kPassFrames);
        engine->Release();
        for (float f : mix) ASSERT_EQ(f, 0.0f);
    }
}

TEST(FzslSeEngine, FadesPauseAndResumeCountPasses) {
    fixtures::WaveBankPlan plan;
    plan.sounds = {setest::OneLayerSound(96000), setest::OneLayerSound(96000)};
    plan.sounds[0].fadeInMs = 100;
    plan.sounds[1].stopFadeMs = 50;
    const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);
    EngineRig rig;
    ASSERT_EQ(rig.Attach(0, 0, bank), kFzslOk);
    ASSERT_EQ(rig.engine.Play(Request(0, 1), false), kFzslOk);
    const CSeVoice* v = rig.engine.Active().head->voices;
    rig.Step(6);  // ticks at 0..50 ms
    EXPECT_FLOAT_EQ(v->envelope, 0.5f);
    SSePlayRequest pause = Request(0, 1);
    // 0x100 pauses and 0x200 resumes. The request id picks the instance, and the change shows at
    // the next tick.
    rig.engine.UpdateParams(pause, 0x100);
    rig.Step();  // at 60 ms: the fade stops at 0.6 with 40 ms to go
    EXPECT_FLOAT_EQ(v->envelope, 0.6f);
    rig.Step(10);
    EXPECT_FLOAT_EQ(v->envelope, 0.6f);
    rig.engine.UpdateParams(pause, 0x200);
    // Two ticks add only 0.1, so one of them does not advance the fade. The remaining 0.4 thus
    // takes five ticks in all: two here, two more, then one.
    rig.Step(2);
    EXPECT_FLOAT_EQ(v->envelope, 0.7f);
    rig.Step(2);
    EXPECT_FLOAT_EQ(v->envelope, 0.9f);
    rig.Step();
    EXPECT_FLOAT_EQ(v->envelope, 1.0f);

    // The sound's stop fade of 50 ms: the voice ends on the sixth tick.
    ASSERT_EQ(rig.engine.Play(Request(1, 2), false), kFzslOk);
    rig.Step(3);
    // The two zeros ask for no immediate stop and give no fade time, so the sound's own stopFadeMs
    // applies.
    rig.engine.Stop(Request(1, 2), 0, 0);
    rig.Step(5);
    EXPECT_EQ(rig.ActiveCount(), 2u);
    rig.Step();
    EXPECT_EQ(rig.ActiveCount(), 1u);
    // An immediate stop ends at the next tick.
    rig.engine.Stop(Request(0, 1), 1, 0);
    rig.Step();
    // 32 ticks have run, 320 ms, and the sound lasts two seconds, so it was the stop that ended
    // it.
    EXPECT_EQ(rig.ActiveCount(), 0u);
}

// The sound loops and has a stop fade of 500 ms, so neither its end nor an ordinary stop could
// empty slot 0 within the call. DetachBank must drop its instances at once.
TEST(FzslSeEngine, DetachWhilePlayingLeavesNoInstanceOfTheBank) {
    fixtures::WaveBankPlan plan;
    plan.sounds = {setest::OneLayerSound(4800)};
    plan.sounds[0].layers[0].flags = 0x01;
    plan.sounds[0].stopFadeMs = 500;
    const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);
    EngineRig rig;
    ASSERT_EQ(rig.Attach(0, 0, bank), kFzslOk);
    ASSERT_EQ(rig.Attach(1, 0, bank), kFzslOk);
    // The arguments of Request are sound, request id and slot. Two instances go to slot 0 and one
    // to slot 1, which holds the same bank images under its own attachment.
    for (std::uint8_t slot : {0, 0, 1}) ASSERT_EQ(rig.engine.Play(Request(0, slot, slot), false), kFzslOk);
    rig.Step(3);
    ASSERT_EQ(rig.engine.DetachBank(0, 0), kFzslOk);
    ASSERT_EQ(rig.ActiveCount(), 1u);
    EXPECT_EQ(rig.engine.Active().head->slot, 1);
    // A start value other than null shows that GetBankHeader really writes null for a detached
    // bank.
    const std::uint8_t* header = reinterpret_cast<const std::uint8_t*>(1);
    rig.engine.GetBankHeader(0, 0, &header);
    EXPECT_EQ(header, nullptr);
    EXPECT_EQ(rig.engine.Play(Request(0, 5, 0), false), kFzslBadArgument);
    rig.Step(2);
}

TEST(FzslSeEngine, MuteHoldsSlotsAtZeroUntilUnmuted) {
    fixtures::WaveBankPlan plan;
    plan.sounds = {setest::OneLayerSound(96000)};
    plan.sounds[0].layers[0].volume = 0.5f;
    const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);
    EngineRig rig;
    ASSERT_EQ(rig.Attach(0, 0, bank), kFzslOk);
    ASSERT_EQ(rig.engine.Play(Request(0), false), kFzslOk);
    rig.Step();
    const SSeInstance* inst = rig.engine.Active().head;
    auto mixerVolume = [&] {
        float v = -1.0f;
        inst->voices->core.Voice()->GetVolume(&v);
        return v;
    };
    EXPECT_FLOAT_EQ(mixerVolume(), 0.5f);
    ASSERT_EQ(rig.engine.SetMute(true), kFzslOk);
    // Mute changes the instance's slot volume within the call, whereas the mixer voice is read
    // again only after a Step.
    EXPECT_EQ(inst->slotVolume, 0.0f);
    ASSERT_EQ(rig.engine.SetMasterVolume(0.5f, 0), kFzslOk);
    rig.Step(2);
    EXPECT_EQ(inst->slotVolume, 0.0f);
    EXPECT_EQ(mixerVolume(), 0.0f);
    ASSERT_EQ(rig.engine.SetMute(false), kFzslOk);
    // The master volume set during the mute was kept and comes into force now. With the layer's
    // 0.5 the mixer gets 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(inst->slotVolume, 0.5f);
    rig.Step(2);
    EXPECT_FLOAT_EQ(mixerVolume(), 0.25f);
    // A master fade of 100 ms from 0.5 to 1.0 runs over ten passes.
    ASSERT_EQ(rig.engine.SetMasterVolume(1.0f, 100), kFzslOk);
    // The first of the six ticks stands at 0 ms, so the sixth is at 50 ms, half way: 0.5 + 0.5 / 2
    // = 0.75. Reaching the end takes eleven ticks.
    rig.Step(6);
    EXPECT_FLOAT_EQ(rig.engine.GetMasterVolume(), 0.75f);
    rig.Step(5);
    EXPECT_FLOAT_EQ(rig.engine.GetMasterVolume(), 1.0f);
}

TEST(FzslSeEngine, PitchVolumeAndPanReadBackFromTheMixer) {
    fixtures::WaveBankPlan plan;
    plan.volume = 0.8f;
    plan.sounds = {setest::OneLayerSound(96000), setest::OneLayerSound(96000)};
    plan.sounds[0].layers[0].pitch = 1.5f;
    plan.sounds[0].layers[0].volume = 0.5f;
    plan.sounds[0].layers[0].panY = -1.0f;
    plan.sounds[1].layers[0].pitch = -1.5f;
    const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);
    EngineRig rig;
    ASSERT_EQ(rig.Attach(0, 0, bank), kFzslOk);
    ASSERT_EQ(rig.engine.SetSlotParams(0, SSlotParams{0, 0, 0.5f}, 4), kFzslOk);
    SSePlayRequest high = Request(0, 1);
    high.note = 84;  // two octaves up on top of 1.5
    high.pitch = 0.5f;
    high.volume = 0.5f;
    high.pan = -1.0f;
    SSePlayRequest low = Request(1, 2);
    low.note = 36;
    ASSERT_EQ(rig.engine.Play(high, false), kFzslOk);
    ASSERT_EQ(rig.engine.Play(low, false), kFzslOk);
    rig.Step();
    const CSeVoice* hv = rig.engine.Active().head->voices;
    const CSeVoice* lv = rig.engine.Active().tail->voices;
    // Note 84 is 24 semitones above 60 and gives 4 by itself, so the layer's positive pitch would
    // go beyond and the ratio is held at 4. Note 36 gives 0.25, where the negative layer pitch is
    // held in the same way.
    EXPECT_FLOAT_EQ(hv->pitchRatio, 4.0f);
    EXPECT_FLOAT_EQ(lv->pitchRatio, 0.25f);
    float ratio = 0.0f;
    hv->core.Voice()->GetFrequencyRatio(&ratio);
    EXPECT_FLOAT_EQ(ratio, 4.0f);  // 4 x 2^0.5, held at the voice's maximum
    lv->core.Voice()->GetFrequencyRatio(&ratio);
    EXPECT_FLOAT_EQ(ratio, 0.25f);
    float volume = 0.0f;
    hv->core.Voice()->GetVolume(&volume);
    // The factors are the layer, the bank, the slot and the request, 0.1 in all.
    EXPECT_FLOAT_EQ(volume, 0.5f * 0.8f * 0.5f * 0.5f);
    float m[8];
    hv->core.Voice()->GetOutputMatrix(hv->core.Sends()[0].outputVoice, 1, 8, m);
    const float left[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    // One input channel feeds eight outputs. With pan and panY both at -1 the whole signal goes to
    // output 0.
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(m[i], left[i], 1e-6) << i;
}

TEST(FzslSeEngine, BankDistancesThatAreNotNumbersTakeTheEmitterDefaults) {
    fixtures::WaveBankPlan plan;
    plan.sounds = {setest::OneLayerSound(4800), setest::OneLayerSound(4800)};
    plan.sounds[0].minDistance = std::numeric_limits<float>::quiet_NaN();
    plan.sounds[0].maxDistance = std::numeric_limits<float>::infinity();
    plan.sounds[1].minDistance = 2.0f;
    plan.sounds[1].maxDistance = 3.0f;
    const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);
    EngineRig rig;
    ASSERT_EQ(rig.Attach(0, 0, bank), kFzslOk);
    ASSERT_EQ(rig.engine.Play(Request(0, 1), true), kFzslOk);
    ASSERT_EQ(rig.engine.Play(Request(1, 2), true), kFzslOk);
    // Play fills in the emitter, so no Step is needed. A NaN minimum becomes 1 and an infinite
    // maximum 1.0e9, while the finite pair of the second sound is taken as it is.
    EXPECT_EQ(rig.engine.Active().head->emitter.minDistance, 1.0f);
    EXPECT_EQ(rig.engine.Active().head->emitter.maxDistance, 1.0e9f);
    EXPECT_EQ(rig.engine.Active().tail->emitter.minDistance, 2.0f);
    EXPECT_EQ(rig.engine.Active().tail->emitter.maxDistance, 3.0f);
    rig.Step(2);
    EXPECT_EQ(rig.ActiveCount(), 2u);
}

} // namespace

namespace {

using namespace fzsl;
using namespace fzsl::impl::se;
using setest::EngineRig;
using setest::Request;

TEST(FzslSeEngine, ABadLayerFailsOnlyItsOwnVoice) {
    fixtures::WaveBankPlan plan;
    plan.sounds = {setest::OneLayerSound(9600)};
    plan.sounds[0].layers.push_back(setest::PcmLayer(9600));
    // The word is written whole, with the rate in its low bits, so this layer alone gets a codec
    // that cannot be started.
    plan.sounds[0].layers[0].rateField = 0x01200000u | 48000u;  // codec 2
    const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);
    EngineRig rig;
    ASSERT_EQ(rig.Attach(0, 0, bank), kFzslOk);
    ASSERT_EQ(rig.engine.Play(Request(0), false), kFzslOk);
    rig.Step();
    const CSeVoice* bad = rig.engine.Active().head->voices;
    // The instance has one voice per layer. Play succeeded, yet the first voice is idle and owns
    // no mixer voice after the tick, while its neighbour plays and keeps the instance active.
    EXPECT_EQ(bad->state, kVoiceIdle);
    EXPECT_EQ(bad->owned, nullptr);
    EXPECT_EQ(bad->nextInInstance->state, kVoicePlaying);
    EXPECT_EQ(rig.ActiveCount(), 1u);
}

// One voice plays three sounds in turn: the rate alone changes nothing, another codec
// takes a voice of its own in place of the kept one.
TEST(FzslSeEngine, AVoiceKeepsItsMixerVoiceForTheSameFormat) {
    fixtures::WaveBankPlan plan;
    plan.sounds = {setest::OneLayerSound(960), setest::OneLayerSound(480), setest::OneLayerSound(4800)};
    plan.sounds[1].layers[0].rate = 24000;
    plan.sounds[2].layers[0].codec = 1;
    plan.sounds[2].layers[0].blockAlign = 64;
    const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);
    // With a single voice all three sounds must go through the same CSeVoice, which lets v stay in
    // use throughout.
    EngineRig rig(1);
    ASSERT_EQ(rig.Attach(0, 0, bank), kFzslOk);
    ASSERT_EQ(rig.engine.Play(Request(0), false), kFzslOk);
    const CSeVoice* v = rig.engine.Active().head->voices;
    rig.Step();
    plat::snd::SourceVoice* first = v->owned;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, v->core.KeptVoice());
    // 960 frames are 20 ms, so five passes are enough for the end. The mixer voice is kept after
    // it, and first remains usable.
    rig.Step(4);
    ASSERT_EQ(rig.ActiveCount(), 0u);
    ASSERT_EQ(rig.engine.Play(Request(1), false), kFzslOk);
    rig.Step();
    EXPECT_EQ(v->owned, first);
    plat::snd::VoiceDetails d;
    first->GetVoiceDetails(&d);
    EXPECT_EQ(d.inputSampleRate, 24000u);
    rig.Step(4);
    ASSERT_EQ(rig.engine.Play(Request(2), false), kFzslOk);
    rig.Step(2);
    ASSERT_NE(v->owned, nullptr);
    EXPECT_EQ(v->owned, v->core.KeptVoice());
    // A new mixer voice could be given the old address, so a comparison with first would prove
    // nothing. The format and the played samples show that the change took place.
    EXPECT_EQ(v->ownedFormat.formatTag, plat::snd::kFormatAdpcm);
    plat::snd::VoiceState s;
    v->owned->GetState(&s);
    EXPECT_GT(s.samplesPlayed, 0u);
    EXPECT_EQ(v->state, kVoicePlaying);
}

} // namespace
