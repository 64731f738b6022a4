// The WAV stream reader over arbitrary bytes: opening never reads outside the data,
// and an opened stream drains within its reported frames.
#include "FzslReaderFuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "sound/fzsl/reader/FzslWavStrReader.h"
#include "tools/fixtures/StreamAudioWriters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    fzsl::CFzslStrFile memory;
    if (memory.OpenMemory(data, static_cast<std::uint32_t>(size), nullptr) != 0) return 0;
    {
        // The inner scope destroys this reader while memory is still open, before the second
        // reader is made.
        fzsl::CFzslWavStrReader reader(nullptr, 0);
        if (reader.Open(&memory, 0) == 0) {
            if (reader.GetBlockAlign() == 0 || reader.GetTotalBytes() > size) std::abort();
            // A reported loop has to run to the very end: a start of 100 with a length of 100
            // passes only if the total is 200, whatever the data hold beyond it.
            if (reader.GetLoopLength() && reader.GetLoopStart() + reader.GetLoopLength() != reader.GetTotalSamples())
                std::abort();
            fzsl_fuzz::DrainFromStart(reader, 64);
        }
    }
    // Here just the open runs. The reader gets no decode memory, its result is ignored and nothing
    // is drained, so a refusal is as good as a success.
    fzsl_fuzz::ReadServedFile disk(data, size);
    fzsl::CFzslWavStrReader reader(nullptr, 0);
    reader.Open(&disk, 0);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::WavLayout plain;
    plain.frames = 300;
    seeds.push_back(fixtures::BuildWav(plain));
    fixtures::WavLayout looped = plain;
    looped.channels = 2;
    looped.withLoop = true;
    looped.loopStart = 100;
    looped.loopEnd = 200;
    seeds.push_back(fixtures::BuildWav(looped));
    fixtures::WavLayout ext = plain;
    ext.formatTag = 0xFFFE;
    ext.channels = 6;
    ext.channelMask = 0x3F;
    seeds.push_back(fixtures::BuildWav(ext));
}
