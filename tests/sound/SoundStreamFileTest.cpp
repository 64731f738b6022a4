/*
 * Checks stream files that read through the engine's file system in two ways: over a handle the
 * caller opened and keeps, and over a path the streamset opens for itself. Both tests parse the
 * set's header from a byte-array stream, while the sample data comes from disk through the set's
 * stream file. The rig supplies the device, the scratch folder and at.bin, whose two WAV images
 * put known bytes at known offsets.
 */
#include "SoundTestRig.h"

#include "engine/core/ByteArrayInputStream.h"
#include "sound/SoundStreamset.h"
#include "sound/fzsl/device/FzslResult.h"
#include "tools/wavebank/StreamsetWriter.h"

#include <fstream>

namespace {

using soundtest::SoundFileSystemRig;

TEST_F(SoundFileSystemRig, SoundStreamFileOverAnEngineFileMapsPrioritiesAndLeavesAnAttachedFileOpen) {
    const std::vector<std::uint8_t> header = fixtures::OneStreamHeader(0);
    fzgl::CByteArrayInputStream stream;
    stream.Attach(header.data(), 0, header.size());
    fzgl::CSoundStreamset* set = device->CreateStreamsetFromEngineFile(&stream, file, nullptr);
    ASSERT_NE(set, nullptr);
    fzgl::CSoundStreamFile* f = set->GetStreamFile();
    EXPECT_TRUE(f->IsEngineFileAttached());
    EXPECT_EQ(f->GetSize(), first.size() + second.size());
    EXPECT_EQ(f->GetMode(), fzsl::CFzslStrFile::kFixed);
    std::uint8_t got[4] = {};
    // The second WAV image begins at first.size(), so RIFF here shows that the offset is honoured.
    ASSERT_EQ(f->Read(got, 4, first.size(), nullptr), fzsl::kFzslOk);
    EXPECT_EQ(std::memcmp(got, "RIFF", 4), 0);
    // Only two bytes are left at this offset: a read of four fails instead of succeeding with a
    // short count.
    EXPECT_EQ(f->Read(got, 4, first.size() + second.size() - 2, nullptr), fzsl::kFzslReadFailed);
    // Library priorities 0..4 to engine priorities and back.
    const std::pair<std::int32_t, std::int32_t> priorities[] = {{2, 2}, {1, 1}, {0, 0}, {3, 3}, {4, 4}};
    for (const auto& [set_, get] : priorities) {
        EXPECT_EQ(f->SetReadPriority(set_), fzsl::kFzslOk);
        EXPECT_EQ(f->GetReadPriority(), get) << set_;
    }
    EXPECT_EQ(f->SetReadPriority(5), fzsl::kFzslBadArgument);
    // The attachment made at creation still holds, so a second one is refused even for the same
    // handle.
    EXPECT_EQ(f->AttachEngineFile(file), fzsl::kFzslBadArgument);
    fzgl::ReleaseRefLocked(set);
    // The caller's file is still open.
    std::uint64_t count = 0;
    EXPECT_EQ(fzgl::FsReadFileAt(m_system->m_fileSystem, file, 0, got, 4, &count, false), 0);
    EXPECT_EQ(count, 4u);
}

TEST_F(SoundFileSystemRig, SoundStreamsetByPathOpensItselfAndReportsAMissingFile) {
    const std::vector<std::uint8_t> image = fixtures::BuildStreamset({first});
    // The temporary ofstream dies at the end of this statement, which flushes and closes set.g1l
    // before a streamset opens it.
    std::ofstream(m_folder + "/set.g1l", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    for (std::uint64_t option : {0ull, 7ull}) {
        fzgl::CByteArrayInputStream stream;
        stream.Attach(image.data(), 0, image.size());
        fzgl::CSoundStreamset* set = device->CreateStreamsetFromFile(&stream, "set.g1l", option, nullptr);
        ASSERT_NE(set, nullptr) << option;
        std::uint8_t got[4] = {};
        EXPECT_EQ(set->GetStreamFile()->Read(got, 4, set->GetStreamOffset(0), nullptr), fzsl::kFzslOk);
        EXPECT_EQ(std::memcmp(got, "RIFF", 4), 0);
        fzgl::ReleaseRefLocked(set);
    }
    fzgl::CSoundStreamFile missing;
    std::uint32_t error = 0;
    EXPECT_EQ(missing.OpenA("none.g1l", &error), fzsl::kFzslOpenFailed);
    EXPECT_NE(error, 0u);
    // A null path is refused as an argument error, distinct from the open failure of a missing
    // file.
    EXPECT_EQ(missing.OpenEx(nullptr, 1, 5, 0, nullptr), fzsl::kFzslBadArgument);
    std::remove((m_folder + "/set.g1l").c_str());
}

} // namespace
