/*
 * Checks how streamsets are built from memory, which headers they refuse, and how a stream player
 * plays one of their streams. Headers and whole images come from the fixture writers and pass
 * through a SoundStreamSource, whose position shows how much a creation call consumed. Objects are
 * made through the device and handed back by reference release, the device last, because the rig's
 * teardown expects no device and no live allocator block.
 */
#include "SoundTestRig.h"

#include "engine/core/ByteArrayInputStream.h"
#include "sound/SoundResourceLock.h"
#include "sound/SoundStreamPlayer.h"
#include "sound/SoundStreamset.h"
#include "sound/fzsl/device/FzslResult.h"
#include "tools/fixtures/StreamAudioWriters.h"
#include "tools/wavebank/StreamsetWriter.h"

#include <cstring>

namespace {

using soundtest::SoundDeviceRig;
using Bytes = std::vector<std::uint8_t>;

// Counts what was read, so a refusal can be shown to read nothing.
struct SoundStreamSource {
    fzgl::CByteArrayInputStream stream;
    explicit SoundStreamSource(const Bytes& bytes) { stream.Attach(bytes.data(), 0, bytes.size()); }
    std::uint64_t Consumed() const { return stream.m_position; }
};

// Overwrites four bytes at byte offset `at` in the machine's own byte order. The bounds are not
// checked, so the caller keeps at + 4 within the buffer.
void PutWord(Bytes& b, std::uint32_t at, std::uint32_t value) { std::memcpy(b.data() + at, &value, 4); }

TEST_F(SoundDeviceRig, SoundStreamsetOverAMemoryBlockReadsFromTheBlockStartWhateverTheUnreadWord) {
    fzgl::CSoundDevice* device = MakeDevice();
    ASSERT_NE(device, nullptr);
    const Bytes block = {'A', 'B', 'C', 'D', 'E', 'F'};
    // One header word is varied between zero and a filled pattern, and the results must be the
    // same for both.
    for (std::uint32_t unread : {0u, 0xDEADBEEFu}) {
        const Bytes header = fixtures::OneStreamHeader(unread);
        SoundStreamSource source(header);
        fzgl::CSoundStreamset* set = device->CreateStreamsetFromMemory(&source.stream, block.data(), 6, nullptr);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->GetStreamOffset(0), 0u);
        // Index 1 is one past the only stream, and the offset query answers with all bits set
        // instead of failing.
        EXPECT_EQ(set->GetStreamOffset(1), 0xFFFFFFFFu);
        std::uint8_t got[4] = {};
        fzgl::CSoundStreamFile* file = set->GetStreamFile();
        EXPECT_EQ(file->Read(got, 4, 0, nullptr), fzsl::kFzslOk);
        EXPECT_EQ(std::memcmp(got, "ABCD", 4), 0);
        // A read of zero bytes succeeds even at offset 99 of a 6-byte block. The next read needs
        // bytes 4 to 6 and is refused, since 5 is the last valid offset.
        EXPECT_EQ(file->Read(got, 0, 99, nullptr), fzsl::kFzslOk);
        EXPECT_EQ(file->Read(got, 3, 4, nullptr), fzsl::kFzslBadArgument);
        // Offset plus size wraps to 0 here, so a range check made on the plain sum would let this
        // read through.
        EXPECT_EQ(file->Read(got, 1, 0xFFFFFFFFFFFFFFFFull, nullptr), fzsl::kFzslBadArgument);
        // The library's users keep the set alive past the caller's reference.
        file->AddUser();
        fzgl::ReleaseRefLocked(set);
        EXPECT_EQ(file->Read(got, 2, 4, nullptr), fzsl::kFzslOk);
        file->RemoveUser();
    }
    fzgl::ReleaseRefLocked(device);
}

TEST_F(SoundDeviceRig, SoundStreamsetHeadersThatDoNotDescribeTheirTableAreRefused) {
    fzgl::CSoundDevice* device = MakeDevice();
    ASSERT_NE(device, nullptr);
    // The image is 62 bytes: a 24-byte header, two 4-byte table entries, then bodies of 10 and 20
    // bytes. Each case below changes one word or tag, or cuts the end off.
    const Bytes good = fixtures::BuildStreamset({Bytes(10, 1), Bytes(20, 2)});
    struct Case {
        const char* name;
        Bytes file;
    };
    Bytes version = good, count0 = good, tableWord = good, totalShort = good, magic = good;
    std::memcpy(version.data() + 4, "0001", 4);
    std::memcpy(magic.data(), "_L1H", 4);
    PutWord(count0, 20, 0);
    PutWord(tableWord, 12, 20);
    // A total of 30 lies below 32, where the header and the two table entries end.
    PutWord(totalShort, 8, 30);
    const Case cases[] = {
        {"version", version},     {"magic", magic},     {"count 0", count0},
        {"table word", tableWord}, {"total below the table", totalShort},
        {"cut in the table", Bytes(good.begin(), good.begin() + 30)},
        {"cut in the body", Bytes(good.begin(), good.end() - 1)},
        {"cut in the header", Bytes(good.begin(), good.begin() + 23)},
    };
    for (const Case& c : cases) {
        SoundStreamSource source(c.file);
        EXPECT_EQ(device->CreateStreamsetInMemory(&source.stream, nullptr), nullptr) << c.name;
        // The device holds the one live block, so a count of 1 shows that the refused creation
        // gave back whatever it took.
        EXPECT_EQ(allocator.CountUsedBlocks(), 1u) << c.name;
    }
    // A set from a path or a memory block needs them: nothing is read without.
    SoundStreamSource source(good);
    EXPECT_EQ(device->CreateStreamsetFromFile(&source.stream, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(device->CreateStreamsetFromMemory(&source.stream, nullptr, 10, nullptr), nullptr);
    EXPECT_EQ(device->CreateStreamsetFromEngineFile(&source.stream, 0, nullptr), nullptr);
    // A position still at zero proves the refusals read nothing, and it lets the same source serve
    // the successful creation below.
    EXPECT_EQ(source.Consumed(), 0u);

    // The whole file in memory: every stream at its table offset.
    fzgl::CSoundStreamset* set = device->CreateStreamsetInMemory(&source.stream, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetStreamCount(), 2u);
    EXPECT_EQ(set->GetStreamOffset(1), 24u + 8u + 10u);
    std::uint8_t got = 0;
    EXPECT_EQ(set->GetStreamFile()->Read(&got, 1, set->GetStreamOffset(1), nullptr), fzsl::kFzslOk);
    // Every byte of the second body is 2 and every byte of the first is 1, so the value tells
    // which stream was read.
    EXPECT_EQ(got, 2);
    fzgl::ReleaseRefLocked(set);
    fzgl::ReleaseRefLocked(device);
}

TEST_F(SoundDeviceRig, SoundStreamPlayerPlaysAWavFromAStreamsetAndTheInMemoryPlayerCountSticks) {
    fzgl::CSoundDevice* device = MakeDevice();
    ASSERT_NE(device, nullptr);
    fixtures::WavLayout wav;
    wav.rate = 48000;
    wav.frames = 48000;
    const Bytes file = fixtures::BuildStreamset({fixtures::BuildWav(wav)});
    SoundStreamSource source(file);
    fzgl::CSoundStreamset* set = device->CreateStreamsetInMemory(&source.stream, nullptr);
    ASSERT_NE(set, nullptr);
    fzgl::CSoundStreamPlayer* player = device->CreateStreamPlayer(nullptr);
    ASSERT_NE(player, nullptr);
    EXPECT_NE(device->GetStreamPlayerDesc().ringBuffer, nullptr);
    fzsl::SFzslStreamShortPlay play;
    // The set holds a single stream, so index 1 is out of range and Play reports false.
    EXPECT_FALSE(player->Play(set, 1, &play));
    ASSERT_TRUE(player->Play(set, 0, &play));
    fzgl::UpdateSoundAndPresent(nullptr, device, nullptr);
    // The stream is its set's user until it ends: the caller's reference may go.
    fzgl::ReleaseRefLocked(set);
    fzsl::SStreamChannelStatus status;
    // The channel's worker thread feeds the voice, so the loop waits a little each
    // pass: on a loaded machine the worker may not run before many passes went by.
    for (int i = 0; i < 5000 && status.samplesPlayed < 4800; ++i) {
        Passes(device, 1);
        fzgl::UpdateSoundAndPresent(nullptr, device, nullptr);
        ASSERT_TRUE(player->GetStatus(&status));
        if (status.samplesPlayed < 4800) plat::SleepMs(1);
    }
    // The record's sample count is not 8-byte aligned: compare a copy.
    EXPECT_GE(std::uint64_t{status.samplesPlayed}, 4800u);
    EXPECT_FALSE(player->Stop(30001, 0));
    fzgl::SoundReleaseRef(player);

    fzgl::CSoundInMemoryStreamPlayer* table = device->CreateInMemoryStreamPlayer(3, nullptr);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(device->GetInMemoryPlayerDesc().channels, 3u);
    EXPECT_EQ(device->CreateInMemoryStreamPlayer(5, nullptr), nullptr);
    // The device's description keeps the count last asked for: it moves from 3 to 5 although this
    // second creation returned null while the first player was alive.
    EXPECT_EQ(device->GetInMemoryPlayerDesc().channels, 5u);
    fzgl::SoundReleaseRef(table);
    fzgl::ReleaseRefLocked(device);
}

} // namespace
