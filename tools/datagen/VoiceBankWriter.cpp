#include "tools/datagen/VoiceBankWriter.h"

#include "tools/datagen/EntrySink.h"
#include "tools/datagen/IdPlan.h"
#include "tools/datagen/SoundBankWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/wavebank/WaveBankWriter.h"

#include <cmath>
#include <string>
#include <vector>

namespace datagen {

namespace {

constexpr std::uint32_t kRate = 22050;
constexpr double kPi = 3.14159265358979;

// A two-pole resonator: shapes the buzz of the voice into a vowel.
struct Resonator {
    double a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;
    Resonator(double hz, double bandwidth) {
        const double r = std::exp(-kPi * bandwidth / kRate);
        a1 = 2.0 * r * std::cos(2.0 * kPi * hz / kRate);
        a2 = -r * r;
        gain = 1.0 - r;
    }
    double Step(double x) {
        const double y = gain * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

struct Cry {
    double seconds;
    double pitchStart, pitchEnd;  // times the speaker's pitch
    double formant1, formant2;    // the vowel
    double breath;                // share of noise
};

// The cries in index order: short shouts of effort, a grunt when hurt, a long fall.
constexpr Cry kCries[kVoiceCries] = {
    {0.20, 1.10, 0.95, 750, 1200, 0.10},  {0.16, 1.00, 1.15, 400, 900, 0.15},
    {0.28, 1.20, 1.00, 700, 1100, 0.10},  {0.24, 1.05, 0.90, 650, 1700, 0.12},
    {0.22, 1.00, 0.75, 500, 1000, 0.30},  {0.18, 0.95, 0.80, 450, 900, 0.35},
    {0.26, 1.10, 0.85, 600, 1000, 0.25},  {0.60, 1.00, 0.55, 550, 850, 0.20},
};

// One cry of a speaker: a glottal buzz with a little vibrato through two formants,
// breath noise beside it, a quick attack and a falling tail.
std::vector<std::int16_t> CrySamples(const Cry& cry, double pitch, std::uint32_t seed) {
    const std::uint32_t frames = static_cast<std::uint32_t>(cry.seconds * kRate);
    std::vector<std::int16_t> out(frames);
    Resonator f1(cry.formant1, 90.0), f2(cry.formant2, 120.0);
    double phase = 0.0;
    std::uint32_t noise = seed * 2654435761u + 1u;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate, u = double(i) / frames;
        const double hz = pitch * (cry.pitchStart + (cry.pitchEnd - cry.pitchStart) * u) *
                          (1.0 + 0.02 * std::sin(2.0 * kPi * 5.5 * t));
        phase += hz / kRate;
        phase -= std::floor(phase);
        const double buzz = 1.0 - 2.0 * phase;
        noise = noise * 1664525u + 1013904223u;
        const double hiss = (double(noise >> 8) / double(1u << 24)) * 2.0 - 1.0;
        const double source = (1.0 - cry.breath) * buzz + cry.breath * hiss;
        const double voiced = f1.Step(source) * 2.2 + f2.Step(source) * 1.4;
        const double envelope = std::min(1.0, t / 0.015) * std::pow(1.0 - u, 1.6);
        const double v = std::max(-1.0, std::min(1.0, voiced * envelope));
        out[i] = static_cast<std::int16_t>(std::lround(v * 12000.0));
    }
    return out;
}

// People speak between 120 and 260 Hz, each its own; monsters growl low.
double SpeakerPitch(std::uint32_t bank) {
    if (bank >= 100) return 70.0 + 9.0 * static_cast<double>(bank - 100);
    return 120.0 + static_cast<double>((bank * 37u) % 140u);
}

std::vector<std::uint8_t> VoiceBankFile(std::uint32_t bank, std::uint32_t set) {
    fixtures::WaveBankPlan plan;
    // The second set is the other cast's recording: the same cries a little higher.
    const double pitch = SpeakerPitch(bank) * (set == 1 ? 1.06 : 1.0);
    for (std::uint32_t k = 0; k < kVoiceCries; ++k) {
        fixtures::WaveSoundPlan sound;
        sound.name = "voice_" + std::to_string(bank) + "_" + std::to_string(k);
        sound.maxInstances = 2;
        sound.minDistance = 1.0f;
        sound.maxDistance = 60.0f;
        fixtures::WaveLayerPlan layer;
        layer.codec = 1;
        layer.rate = kRate;
        layer.blockAlign = 256;
        layer.samples = CrySamples(kCries[k], pitch, bank * 16u + k + set * 7u);
        sound.layers.push_back(layer);
        plan.sounds.push_back(sound);
    }
    const fixtures::WaveBankImages images = fixtures::BuildWaveBank(plan);
    if (images.data.size() < 16) return {};
    fixtures::PackedContainerWriter container(kSoundBankContainerKind);
    container.Add(fixtures::WaveBankFile("_HBW", images.header));
    container.Add(fixtures::WaveBankFile("_DBW", images.data));
    return container.Build();
}

} // namespace

bool WriteVoiceBanks(EntrySink& sink) {
    for (const std::uint32_t bank : kVoiceBanks) {
        for (std::uint32_t set = 0; set < 2; ++set) {
            const std::vector<std::uint8_t> file = VoiceBankFile(bank, set);
            if (file.empty()) return sink.Fail("voice bank " + std::to_string(bank) + ": the MS ADPCM encoder is not available");
            const std::uint32_t id = (set == 1 ? kVoiceSet1FirstId : kVoiceSet0FirstId) + bank;
            if (!sink.PutRaw(Writer::VoiceBanks, id, file)) return false;
        }
    }
    return true;
}

} // namespace datagen
