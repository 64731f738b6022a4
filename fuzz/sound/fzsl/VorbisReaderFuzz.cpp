// The Ogg Vorbis reader (plain and "FQVS") over arbitrary bytes: opening hands the
// decoder only bytes inside the data, and a bounded decode stays inside its buffers.
#include "FzslReaderFuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "sound/fzsl/reader/FzslVorbisStrReader.h"
#include "tools/fixtures/StreamAudioWriters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    fzsl::CFzslStrFile memory;
    if (memory.OpenMemory(data, static_cast<std::uint32_t>(size), nullptr) != 0) return 0;
    fzsl::CFzslVorbisStrReader reader(nullptr, 0);
    if (reader.Open(&memory, 0) == 0) {
        if (reader.GetChannelCount() == 0 || reader.GetWaveFormat()->samplesPerSec == 0) std::abort();
        fzsl_fuzz::DrainFromStart(reader, 8);
    }
    reader.Close();
    fzsl_fuzz::ReadServedFile disk(data, size);
    reader.Open(&disk, 0);
    reader.Close();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::VorbisLayout layout;
    layout.channels = 1;
    layout.rate = 8000;
    layout.frames = 2000;
    layout.comments = {"TITLE=x", "LOOP=500"};
    const fixtures::Bytes ogg = fixtures::EncodeVorbis(layout);
    seeds.push_back(ogg);
    seeds.push_back(fixtures::WrapFqvs(ogg, {100, 0, 0x110, 0, 0}));
    layout.channels = 3;
    seeds.push_back(fixtures::WrapFqvs(fixtures::EncodeVorbis(layout), {0, 0, 0x100, 2, 0}));
}
