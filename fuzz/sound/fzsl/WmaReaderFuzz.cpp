// The xWMA reader over arbitrary bytes: its chunks and "dpds" table are checked so
// that every packet submitted lies inside the file and plays inside its frames.
#include "FzslReaderFuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "sound/fzsl/reader/FzslWmaStrReader.h"
#include "platform/snd/Mixer.h"
#include "platform/snd/MixerKnobs.h"
#include "sound/fzsl/reader/FzslRiff.h"
#include "tools/fixtures/StreamAudioWriters.h"
#include "tools/fixtures/WmaToneWriter.h"

namespace {

// A stepped mixer engine with a mono mastering voice, made once for every input.
struct WmaFuzzMixer {
    plat::snd::Engine* engine = nullptr;
    plat::snd::MasteringVoice* master = nullptr;
    WmaFuzzMixer() {
        plat::snd::MixerKnobs knobs;
        knobs.sink = plat::snd::SinkKind::kNullStepped;
        plat::snd::SetMixerKnobs(knobs);
        if (plat::snd::CreateEngine(&engine) != plat::snd::kOk ||
            engine->CreateMasteringVoice(&master, 1, plat::snd::kMixRate, 0, 0, nullptr) != plat::snd::kOk)
            std::abort();
    }
};

// The packets of an opened in-memory stream decoded by the mixer for a few passes:
// whatever the packets hold, the decode stays inside them and makes finite samples.
void WmaFuzzDecode(fzsl::CFzslWmaStrReader& reader, const std::uint8_t* data, std::size_t size) {
    static WmaFuzzMixer mixer;
    const plat::snd::WaveFormat* format = reader.GetWaveFormat();
    plat::snd::SourceVoice* voice = nullptr;
    if (mixer.engine->CreateSourceVoice(&voice, format, 0, 2.0f, nullptr, nullptr, nullptr) != plat::snd::kOk) return;
    fzsl::SStreamBufferContext context;
    reader.Seek(0, 0);
    reader.SubmitInMemory(nullptr, &context);  // no voice: fills the buffer it would submit
    std::vector<std::uint32_t> table(reader.LastPacketTableCount());
    for (std::size_t k = 0; k < table.size(); ++k) table[k] = fzsl::RiffU32(reader.LastPacketTable() + 4 * k);
    const plat::snd::AudioBuffer buffer = reader.LastBuffer();
    if (buffer.audioData < data || buffer.audioData + buffer.audioBytes > data + size) std::abort();
    const plat::snd::AudioBufferWma wma{table.data(), static_cast<std::uint32_t>(table.size())};
    if (voice->SubmitSourceBuffer(&buffer, &wma) == plat::snd::kOk) {
        voice->Start();
        plat::snd::RunPasses(mixer.engine, 4);
        float mix[4 * plat::snd::kPassFrames];
        const std::uint32_t frames = plat::snd::TakeCapturedMix(mixer.engine, mix, 4 * plat::snd::kPassFrames);
        for (std::uint32_t i = 0; i < frames; ++i)
            if (!(mix[i] == mix[i])) std::abort();
    }
    voice->DestroyVoice();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    fzsl::CFzslStrFile memory;
    if (memory.OpenMemory(data, static_cast<std::uint32_t>(size), nullptr) != 0) return 0;
    {
        fzsl::CFzslWmaStrReader reader(nullptr, 0);
        if (reader.Open(&memory, 0) == 0 && reader.GetTotalSamples() > 0) {
            std::uint8_t* end = const_cast<std::uint8_t*>(data) + size;
            static std::vector<std::uint8_t> buffer(65536);
            fzsl::SStreamBufferContext context;
            if (reader.Seek(reader.GetTotalSamples() / 2, 0) == 0) {
                for (int i = 0; i < 64; ++i) {
                    context.state.store(0);
                    reader.SubmitNext(nullptr, buffer.data(), 65536, &context, nullptr);
                    if (context.state.load() == 0) break;
                    const plat::snd::AudioBuffer& b = reader.LastBuffer();
                    if (b.audioData < data || b.audioData + b.audioBytes > end) std::abort();
                    if (b.playBegin + b.playLength > context.decodedBytes / reader.GetBlockAlign() + 1) std::abort();
                }
            }
            WmaFuzzDecode(reader, data, size);
        }
    }
    fzsl_fuzz::ReadServedFile disk(data, size);
    static std::vector<std::uint8_t> decode(1 << 16);
    fzsl::CFzslWmaStrReader reader(decode.data(), static_cast<std::uint32_t>(decode.size()));
    reader.Open(&disk, 0);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::XwmaLayout layout;
    layout.packetBytes = 64;
    layout.decodedBytes = {0, 2048, 6144, 10240, 14336, 18432, 20002};
    seeds.push_back(fixtures::BuildXwma(layout));
    layout.formatTag = 0xFFFE;
    layout.subFormat = 0x162;
    layout.channels = 5;
    seeds.push_back(fixtures::BuildXwma(layout));
    // Real packets of a short tone, so mutations reach the decoder.
    const fixtures::WmaToneLayout tone{1, 22050, 32000, 440.0, 8000};
    seeds.push_back(fixtures::BuildXwmaTone(fixtures::EncodeWmaTone(tone), tone));
}
