// The streamed voice archives of the default data: every item opens in the sound
// library's stream source and reports the frames it was written with.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "sound/fzsl/device/FzslStrFile.h"
#include "sound/fzsl/reader/FzslStreamSource.h"
#include "tools/datagen/DefaultData.h"
#include "tools/datagen/EntrySink.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Walks two voice archives, each a small directory of three streams inside a larger archive entry,
// and opens every stream from memory. Offsets and sizes are checked against the enclosing block
// before anything is read through them. The reader below assembles little-endian words byte by
// byte, so it needs no alignment.
std::uint32_t StreamVoiceU32(const std::uint8_t* p) {
    // The top byte is widened to unsigned before its shift, so a value of 0x80 or more does not
    // shift into the sign bit of an int.
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<std::uint32_t>(p[3]) << 24);
}

TEST(DefaultStreamVoices, EveryItemOpensAsAStream) {
    std::string archiveError;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, archiveError);
    ASSERT_NE(archive, nullptr) << archiveError;
    const std::vector<std::uint8_t>& index = archive->index;
    const std::vector<std::uint8_t>& body = archive->body;
    for (std::uint32_t set = 0; set < 2; ++set) {
        const std::uint32_t id = 6788 + set;
        SCOPED_TRACE(id);
        const std::uint8_t* record = index.data() + 32u * id;
        // Held in 64 bits so that offset + size cannot wrap in the bounds check.
        const std::uint64_t offset = StreamVoiceU32(record), size = StreamVoiceU32(record + 8);
        ASSERT_LE(offset + size, body.size());
        const std::uint8_t* archive = body.data() + offset;
        ASSERT_EQ(StreamVoiceU32(archive), 3u);
        // At 24,000 frames a second, set 0 gives 0.5, 0.5 and 0.2 seconds, and set 1 gives 0.75,
        // 0.75 and 0.2.
        const std::uint32_t frames[] = {12000 + 6000 * set, 12000 + 6000 * set, 4800};
        for (std::uint32_t i = 0; i < 3; ++i) {
            // Directory pairs follow the count word, so item 1 has its offset at byte 12 and its
            // size at byte 16; offsets run from the start of this inner archive.
            const std::uint32_t at = StreamVoiceU32(archive + 4 + 8 * i);
            const std::uint32_t bytes = StreamVoiceU32(archive + 8 + 8 * i);
            ASSERT_LE(static_cast<std::uint64_t>(at) + bytes, size);
            fzsl::CFzslStrFile file;
            ASSERT_EQ(file.OpenMemory(archive + at, bytes, nullptr), 0);
            fzsl::CFzslStreamSource source;
            ASSERT_EQ(source.Open(&file, 0), 0) << i;
            fzsl::SStreamInfo info;
            ASSERT_TRUE(source.GetInfo(&info));
            EXPECT_EQ(info.totalFrames, frames[i]) << i;
            EXPECT_EQ(info.sampleRate, 24000u);
            EXPECT_EQ(source.GetLoopLength(), 0u);
            source.Close();
        }
    }
}

} // namespace
