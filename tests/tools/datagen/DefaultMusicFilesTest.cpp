// The generated music files: every one a one-stream set whose stream starts right
// after the 28-byte header and table, which is what the music manager assumes when it
// reads each file through the head file's header.
#include "tools/datagen/MusicFileWriter.h"
#include "tools/fixtures/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::uint32_t MusicFileWord(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(DefaultMusicFiles, HeadTitleAndDiaryPiecesAreOneStreamSetsSharingTheHeadLayout) {
    const std::string root = fixtures::MakeScratchFolder("ovt-music");
    ASSERT_FALSE(root.empty());
    std::string error;
    ASSERT_TRUE(datagen::WriteMusicFiles(root, error)) << error;
    for (const char* name : {"bgm000.g1l", "bgm020.g1l", "bgm061.g1l"}) {
        std::ifstream in(root + "/bgm/" + name, std::ios::binary);
        const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(b.size(), 32u) << name;
        EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "_L1G0000") << name;
        EXPECT_EQ(MusicFileWord(b, 8), b.size()) << name;
        EXPECT_EQ(MusicFileWord(b, 12), 28u) << name;
        EXPECT_EQ(MusicFileWord(b, 20), 1u) << name;
        EXPECT_EQ(MusicFileWord(b, 24), 28u) << name;
        EXPECT_EQ(std::string(b.begin() + 28, b.begin() + 32), "OggS") << name;
    }
    std::filesystem::remove_all(root);
}

} // namespace
