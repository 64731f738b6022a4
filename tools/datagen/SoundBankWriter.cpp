#include "tools/datagen/SoundBankWriter.h"

#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/XlTableBuilder.h"
#include "tools/wavebank/WaveBankWriter.h"

#include <cmath>
#include <string>

namespace datagen {

namespace {

// A decaying tone: a short interface or impact sound, not noise.
std::vector<std::int16_t> SoundBankTone(std::uint32_t frames, std::uint32_t rate, double hz, double decay) {
    std::vector<std::int16_t> out(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        out[i] = static_cast<std::int16_t>(std::lround(std::sin(2.0 * 3.14159265358979 * hz * t) *
                                                       std::exp(-decay * t) * 14000.0));
    }
    return out;
}

fixtures::WaveLayerPlan SoundBankLayer(std::uint32_t codec, std::uint32_t frames, std::uint32_t rate, double hz,
                                       double decay) {
    fixtures::WaveLayerPlan l;
    l.codec = codec;
    l.rate = rate;
    l.blockAlign = 256;
    l.samples = SoundBankTone(frames, rate, hz, decay);
    return l;
}

// The elevator's running rumble: two low partials under a slow tremolo, every one a
// whole number of cycles in the second it lasts, so the loop joins without a click.
std::vector<std::int16_t> SoundBankRumble(std::uint32_t rate) {
    std::vector<std::int16_t> out(rate);
    const double pi2 = 2.0 * 3.14159265358979;
    for (std::uint32_t i = 0; i < rate; ++i) {
        const double t = double(i) / rate;
        const double body = 0.6 * std::sin(pi2 * 41.0 * t) + 0.4 * std::sin(pi2 * 55.0 * t + 1.3);
        const double tremolo = 0.75 + 0.25 * std::sin(pi2 * 3.0 * t);
        out[i] = static_cast<std::int16_t>(std::lround(body * tremolo * 15000.0));
    }
    return out;
}

// Sounds 273 (the loop), 274 (the stop's thud) and 275 (a footstep) of category 2, which
// file 127 holds; the ids between the category's own tones and them stay empty.
void AddRumbleAndStepSounds(fixtures::WaveBankPlan& plan) {
    while (plan.sounds.size() < kRumbleLoopIndex) {
        fixtures::WaveSoundPlan empty;
        empty.present = false;
        plan.sounds.push_back(empty);
    }
    fixtures::WaveSoundPlan loop;
    loop.name = "rumble_loop";
    loop.flags = 0x0001;
    loop.maxInstances = 2;  // one per view
    loop.fadeInMs = 150;
    loop.stopFadeMs = 400;
    fixtures::WaveLayerPlan body;
    body.codec = 1;
    body.rate = 22050;
    body.blockAlign = 256;
    body.samples = SoundBankRumble(body.rate);
    body.flags = 0x01;
    body.loopStart = 0;
    loop.layers.push_back(body);
    fixtures::WaveSoundPlan thud;
    thud.name = "rumble_end";
    thud.layers.push_back(SoundBankLayer(0, 11025, 22050, 48.0, 6.0));
    plan.sounds.push_back(loop);
    plan.sounds.push_back(thud);
    // A soft low tap that dies in a tenth of a second: several units walking at once
    // must not drown the fight.
    fixtures::WaveSoundPlan step;
    step.name = "footstep";
    step.maxInstances = 6;
    step.layers.push_back(SoundBankLayer(0, 2760, 22050, 95.0, 40.0));
    plan.sounds.push_back(step);
}

} // namespace

bool WriteCommonSoundBank(EntrySink& sink) {
    fixtures::WaveBankPlan plan;
    fixtures::WaveSoundPlan select;
    select.name = "ui_select";
    select.priority = 40;
    select.layers.push_back(SoundBankLayer(0, 4410, 44100, 880.0, 30.0));
    fixtures::WaveSoundPlan hit;
    hit.name = "hit_light";
    hit.priority = 60;
    hit.maxInstances = 4;
    hit.flags = 0x0020 | 0x1000;  // one variation, never the same twice
    hit.variationCount = 3;
    for (std::uint8_t v = 0; v < 3; ++v) {
        hit.layers.push_back(SoundBankLayer(1, 11025, 22050, 180.0 + 40.0 * v, 12.0));
        hit.layers.back().variation = v;
        hit.layers.back().pitchRange = 0.05f;
    }
    fixtures::WaveSoundPlan hum;
    hum.name = "ambient_hum";
    hum.flags = 0x0001;
    hum.stopFadeMs = 300;
    hum.fadeInMs = 200;
    hum.layers.push_back(SoundBankLayer(1, 22050, 22050, 110.0, 0.0));
    hum.layers.back().flags = 0x01;
    hum.layers.back().loopStart = 0;
    fixtures::WaveSoundPlan step;
    step.name = "footstep";
    step.minDistance = 1.0f;
    step.maxDistance = 40.0f;
    step.layers.push_back(SoundBankLayer(0, 2205, 22050, 90.0, 40.0));
    step.layers.back().delayMs = 10;
    plan.sounds = {select, hit, hum, step};
    const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);
    if (bank.data.size() < 16) return sink.Fail("common sound bank: the MS ADPCM encoder is not available");
    fixtures::PackedContainerWriter container(kSoundBankContainerKind);
    container.Add(fixtures::WaveBankFile("_HBW", bank.header));
    container.Add(fixtures::WaveBankFile("_DBW", bank.data));
    return sink.PutRaw(Writer::SoundBanks, kCommonSoundBankId, container.Build());
}

bool WriteEffectSoundBanks(EntrySink& sink) {
    for (std::uint32_t id = kEffectBankFirstId; id <= kEffectBankLastId; ++id) {
        fixtures::WaveBankPlan plan;
        for (std::uint32_t k = 0; k < kEffectBankSounds; ++k) {
            fixtures::WaveSoundPlan sound;
            sound.name = "effect_" + std::to_string(id) + "_" + std::to_string(k);
            // A tone per bank and sound, so the categories sound apart.
            sound.layers.push_back(SoundBankLayer(0, 4410, 22050, 220.0 + 55.0 * (id - kEffectBankFirstId) + 20.0 * k, 20.0));
            plan.sounds.push_back(sound);
        }
        if (id == kRumbleBankId) AddRumbleAndStepSounds(plan);
        const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);
        fixtures::PackedContainerWriter container(kSoundBankContainerKind);
        container.Add(fixtures::WaveBankFile("_HBW", bank.header));
        container.Add(fixtures::WaveBankFile("_DBW", bank.data));
        if (!sink.PutRaw(Writer::SoundBanks, id, container.Build())) return false;
    }
    return true;
}

bool WriteSoundTables(EntrySink& sink) {
    // One priority byte per sound-effect id: the menu confirm and cancel sounds outrank
    // the rest, so a crowded scene never drops them.
    std::vector<std::uint8_t> priorities(1792, 0);
    priorities[1] = priorities[5] = 1;
    // Every piece at its full level.
    std::vector<std::uint8_t> musicVolumes(100, 100);
    // Area sounds of ids 256..263: a reverb preset (255 none) and when they may sound
    // (times of day 0..3, the weather condition).
    fixtures::XlTableBuilder areas({fixtures::kXlUInt8, fixtures::kXlUInt8, fixtures::kXlUInt8,
                                    fixtures::kXlUInt8, fixtures::kXlUInt8, fixtures::kXlUInt8});
    for (std::uint32_t row = 0; row < 8; ++row)
        areas.AddRow({row < 5 ? static_cast<int>(row) : 255, 1, 1, row % 2 ? 0 : 1, 1, row == 7 ? 1 : 0});
    return sink.PutRaw(Writer::SoundTables, 75, priorities) && sink.PutRaw(Writer::SoundTables, 124, musicVolumes) &&
           sink.PutRaw(Writer::SoundTables, 6032, areas.Build());
}

} // namespace datagen
