#include "tools/datagen/SoundBankWriter.h"

#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/wavebank/WaveBankWriter.h"

#include <cmath>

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

} // namespace datagen
