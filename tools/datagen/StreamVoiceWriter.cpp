#include "tools/datagen/StreamVoiceWriter.h"

#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/StreamAudioWriters.h"

namespace datagen {

namespace {

// Short generated lines (no recorded voice exists): a plain Ogg, the same in the
// library's "FQVS" container, and a WAV, so each reader has something to play.
fixtures::Bytes StreamVoiceArchive(std::uint32_t set) {
    fixtures::VorbisLayout layout;
    layout.channels = 1;
    layout.rate = 24000;
    layout.frames = 12000 + 6000 * set;
    layout.comments = {"TITLE=Generated voice line"};
    const fixtures::Bytes ogg = fixtures::EncodeVorbis(layout);
    fixtures::WavLayout wav;
    wav.rate = 24000;
    wav.frames = 4800;
    fixtures::PackedContainerWriter archive(0);
    archive.Add(fixtures::WrapFqvs(ogg, {0, 0, 1, 0, 0})).Add(ogg).Add(fixtures::BuildWav(wav));
    return archive.Build();
}

} // namespace

bool WriteStreamedVoices(EntrySink& sink) {
    for (std::uint32_t set = 0; set < 2; ++set) {
        const fixtures::Bytes archive = StreamVoiceArchive(set);
        if (archive.empty()) return sink.Fail("the Vorbis encoder refused the streamed voice lines");
        if (!sink.PutRaw(Writer::StreamedVoices, 6788 + set, archive)) return false;
    }
    return true;
}

} // namespace datagen
