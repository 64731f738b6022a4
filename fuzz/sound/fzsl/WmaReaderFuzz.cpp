// The xWMA reader over arbitrary bytes: its chunks and "dpds" table are checked so
// that every packet submitted lies inside the file and plays inside its frames.
#include "FzslReaderFuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "sound/fzsl/reader/FzslWmaStrReader.h"
#include "tools/fixtures/StreamAudioWriters.h"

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
}
