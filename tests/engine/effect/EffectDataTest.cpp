/*
 * Checks which stored effect images are accepted, by damaging one field of a well-formed file at a
 * time and trying to load the result. The first test sends each file through both LoadEffectData
 * and LoadEffectObject, which must agree, and the item link test calls VerifyEffectImage directly.
 * Fixtures report where containers, blocks and the offset table lie, so the damage can be aimed at
 * exact words. Heap use is compared with zero after the loads, so a refused file must also give
 * back what it took.
 */
#include "engine/effect/data/EffectImageVerify.h"
#include "tests/engine/effect/EffectTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace fzgl;
using namespace effecttest;
namespace pb = particleblock;

// Overwrites a word in place and does not grow the buffer, so four bytes have to exist from `at`
// on.
void PutU32(fixtures::Bytes& bytes, std::size_t at, std::uint32_t v) { SetEffectU32(bytes.data() + at, v); }

// The containers have two children and one, so the file holds blocks 0 and 1 for the first
// container and block 2 for the second. Child 1 gets a valid fade of 2 seconds, which the case
// with no fade time then sets to zero.
fixtures::EffectDataDesc TwoContainers() {
    fixtures::EffectDataDesc desc;
    desc.effectFlags = 0xFFF5;
    desc.containers.push_back(fixtures::MakeEffectContainer(2));
    desc.containers.push_back(fixtures::MakeEffectContainer(1, {0.0f, 0.5f, 2.0f, 1}));
    desc.containers[0].children[1].block.fadeMode = 1;
    desc.containers[0].children[1].block.fadeDuration = 2.0f;
    return desc;
}

struct LoadCase {
    const char* name;
    std::function<void(fixtures::EffectDataFile&)> damage;
    bool loads;
};

TEST(EffectData, LoadsOnlyWhatTheVerifierAccepts) {
    const std::size_t kShortReads[] = {0, 3, 4, 8, 12, 16, 19};
    // Several values sit right at a limit or wrap in 32 bits. A count of 0x40000000 four-byte
    // offsets makes 0x100000000 bytes, which is 0 in 32 bits and would pass a narrow size check.
    // One byte too many in the total and one byte too few in the stream test the same rule from
    // both sides.
    std::vector<LoadCase> cases = {
        {"well formed", [](fixtures::EffectDataFile&) {}, true},
        {"magic", [](fixtures::EffectDataFile& f) { f.bytes[0] = 'Y'; }, false},
        {"version 5100", [](fixtures::EffectDataFile& f) { PutU32(f.bytes, 4, 0x30303135u); }, false},
        {"version 5201", [](fixtures::EffectDataFile& f) { PutU32(f.bytes, 4, 0x31303235u); }, false},
        {"total 0", [](fixtures::EffectDataFile& f) { PutU32(f.bytes, 8, 0); }, false},
        {"total 19", [](fixtures::EffectDataFile& f) { PutU32(f.bytes, 8, 19); }, false},
        {"total wraps past 4 GiB", [](fixtures::EffectDataFile& f) { PutU32(f.bytes, 8, 0xFFFFFFF0u); }, false},
        {"total past the stream", [](fixtures::EffectDataFile& f) { PutU32(f.bytes, 8, std::uint32_t(f.bytes.size() + 1)); }, false},
        {"total short of the records", [](fixtures::EffectDataFile& f) { PutU32(f.bytes, 8, std::uint32_t(f.containerAt[1] + 8)); }, false},
        {"stream one byte short", [](fixtures::EffectDataFile& f) { f.bytes.pop_back(); }, false},
        {"count past the table", [](fixtures::EffectDataFile& f) { PutU32(f.bytes, 16, 0x40000000u); }, false},
        {"offset inside the table", [](fixtures::EffectDataFile& f) { PutU32(f.bytes, f.offsetTableAt, 20); }, false},
        {"offset past the image", [](fixtures::EffectDataFile& f) { PutU32(f.bytes, f.offsetTableAt + 4, std::uint32_t(f.bytes.size())); }, false},
        {"second child of type 2", [](fixtures::EffectDataFile& f) { PutU32(f.bytes, f.blockAt[1] - kStoredEffectHeadBytes, 2); }, false},
        {"child count past the image", [](fixtures::EffectDataFile& f) { PutU32(f.bytes, f.containerAt[1] + 80, 2); }, false},
        {"block past the image", [](fixtures::EffectDataFile& f) { PutU32(f.bytes, f.blockAt[2], 0x10000); }, false},
        {"block below its header", [](fixtures::EffectDataFile& f) { PutU32(f.bytes, f.blockAt[2], pb::kHeaderBytes - 4); }, false},
        {"emitter of an unbuilt family", [](fixtures::EffectDataFile& f) { PutU32(f.bytes, f.blockAt[0] + pb::kCounts, 1); }, false},
        {"fade over no time", [](fixtures::EffectDataFile& f) { PutU32(f.bytes, f.blockAt[1] + pb::kFadeDuration, 0); }, false},
        {"warm-up step NaN", [](fixtures::EffectDataFile& f) {
             // The step count is set along with the step time so that the bad time belongs to a
             // warm-up that has steps. 0x7FC00000 is a NaN, for which every ordered comparison is
             // false, so a check that just looks for values too small or too large would let it
             // through.
             PutU32(f.bytes, f.blockAt[0] + pb::kWarmUpSteps, 5);
             PutU32(f.bytes, f.blockAt[0] + pb::kWarmUpStepTime, 0x7FC00000u);
         }, false},
    };
    // The cut is captured by value because the function is called later, after this loop variable
    // is gone.
    for (std::size_t cut : kShortReads)
        cases.push_back({"short read", [cut](fixtures::EffectDataFile& f) { f.bytes.resize(cut); }, false});

    EffectHeap heap;
    for (const LoadCase& c : cases) {
        // The damage changes the file in place, so each case starts from a newly written one.
        fixtures::EffectDataFile file = fixtures::WriteEffectDataFile(TwoContainers());
        c.damage(file);
        CEffectData* data = LoadEffectData(file.bytes, &heap.heap);
        EXPECT_EQ(data != nullptr, c.loads) << c.name;
        if (data) {
            EXPECT_EQ(data->m_refCount, 1u);
            EXPECT_EQ(data->GetContainerCount(), 2u);
            // The loaded image has to equal the file byte for byte, header included.
            EXPECT_EQ(std::vector<std::uint8_t>(data->GetImage(), data->GetImage() + data->GetImageSize()), file.bytes);
            data->Destroy();
        }
        // The stream path runs the same verifier.
        CEffectObject* object = LoadEffectObject(file.bytes, &heap.heap);
        EXPECT_EQ(object != nullptr, c.loads) << c.name << " (stream)";
        if (object) ReleaseEffectRef(object);
        // All cases share one heap, so it has to be empty after each of them for a leak to be
        // blamed on the right row.
        EXPECT_EQ(heap.Used(), 0u) << c.name;
    }
}

TEST(EffectData, OnlyVersion5200IsAValidHeader) {
    S_EFFECT_DATA_HEADER header{kEffectDataMagic, kEffectDataVersion, 20, 0, 0, 0};
    EXPECT_TRUE(CEffectData::IsValidHeader(&header));
    // The version is stored as digits in little-endian order: 0x30303135 is the bytes 35 31 30 30,
    // the text 5100. The others read 5201 and 5300. Nothing else in the header changes, so the
    // refusal can come from the version alone.
    for (std::uint32_t version : {0x30303135u, 0x31303235u, 0x30303335u}) {
        header.version = version;
        EXPECT_FALSE(CEffectData::IsValidHeader(&header));
    }
}

TEST(EffectData, NoContainersLoadsButBuildsNoObject) {
    EffectHeap heap;
    const fixtures::Bytes bytes = fixtures::WriteEffectData({});
    ASSERT_EQ(bytes.size(), kEffectDataHeaderBytes);
    CEffectData* data = LoadEffectData(bytes, &heap.heap);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetContainerCount(), 0u);
    // An image without containers is valid data but gives no object. The failed call leaves the
    // data with the caller, which destroys it below.
    EXPECT_EQ(CEffectObject::CreateFromData(data, &heap.heap, nullptr), nullptr);
    EXPECT_EQ(LoadEffectObject(bytes, &heap.heap), nullptr);
    data->Destroy();
    EXPECT_EQ(heap.Used(), 0u);
}

TEST(EffectData, AFullHeapLoadsNothingAndLeaksNothing) {
    EffectHeap heap(4096);
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    desc.containers[0].children[0].block.items[kElementTable].resize(1);
    // The 8000-byte body makes the image larger than the whole 4096-byte heap.
    desc.containers[0].children[0].block.items[kElementTable][0].body.resize(8000);
    EXPECT_EQ(LoadEffectData(fixtures::WriteEffectData(desc), &heap.heap), nullptr);
    EXPECT_EQ(heap.Used(), 0u);
}

// Items are reached only through links the verifier typed by their family.
TEST(EffectData, ItemLinksMustReachARecordOfTheFamilyInsideTheBlock) {
    ProbeFamilyScope probes(kForceFieldTable);
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    desc.containers[0].children[0].block.items[kForceFieldTable] = {ProbeItem(), ProbeItem()};
    const fixtures::EffectDataFile good = fixtures::WriteEffectDataFile(desc);
    const std::size_t block = good.blockAt[0];
    // Links are signed and count from their own position: a link at 100 that holds 40 leads to
    // 140. The table link leads to the first entry, and that entry, read the same way, leads to
    // the item.
    const std::size_t tableLink = block + pb::kTables + 4 * kForceFieldTable;
    const std::size_t firstEntry = tableLink + EffectI32(good.bytes.data() + tableLink);
    const std::size_t firstItem = firstEntry + EffectI32(good.bytes.data() + firstEntry);
    const std::uint32_t blockSize = EffectU32(good.bytes.data() + block);
    const std::size_t blockEnd = block + blockSize;
    struct Case {
        const char* name;
        std::function<void(fixtures::Bytes&)> damage;
        bool loads;
    };
    // The first damaged link lands at block - 4, just before the block. An entry moved to blockEnd
    // - 8 still starts inside, but has room for no more than the size and kind words, so checking
    // the start alone is not enough. The kind 0xFFFFFFFF is -1 when read as signed and would slip
    // under a check of the upper bound.
    const Case cases[] = {
        {"well formed", [](fixtures::Bytes&) {}, true},
        {"table before the block", [&](fixtures::Bytes& b) { PutU32(b, tableLink, std::uint32_t(-std::int32_t(tableLink - block) - 4)); }, false},
        {"count past the table", [&](fixtures::Bytes& b) { PutU32(b, block + pb::kCounts + 4 * kForceFieldTable, 0x40000000u); }, false},
        {"entry past the block", [&](fixtures::Bytes& b) { PutU32(b, firstEntry, std::uint32_t(blockEnd - firstEntry)); }, false},
        {"entry to the block's last bytes", [&](fixtures::Bytes& b) { PutU32(b, firstEntry, std::uint32_t(blockEnd - 8 - firstEntry)); }, false},
        {"record size below the family's", [&](fixtures::Bytes& b) { PutU32(b, firstItem, probe::kBytes - 4); }, false},
        {"record size past the block", [&](fixtures::Bytes& b) { PutU32(b, firstItem, blockSize); }, false},
        {"kind past the family's table", [&](fixtures::Bytes& b) { PutU32(b, firstItem + 4, 1); }, false},
        {"negative kind", [&](fixtures::Bytes& b) { PutU32(b, firstItem + 4, 0xFFFFFFFFu); }, false},
    };
    for (const Case& c : cases) {
        fixtures::Bytes bytes = good.bytes;
        c.damage(bytes);
        EXPECT_EQ(VerifyEffectImage(bytes.data(), bytes.size()), c.loads) << c.name;
    }
    // The same bytes that passed above are refused once the family is gone, so the answer depends
    // on what is installed at the time of the check.
    InstallParticleItemFamily(kForceFieldTable, nullptr);
    EXPECT_FALSE(VerifyEffectImage(good.bytes.data(), good.bytes.size())) << "family removed";
}

} // namespace
