// The common sound bank of the default archive: a packed container of the two bank
// files, whose bodies the sound-effect engine attaches and plays from.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "engine/collision/CollisionData.h"
#include "game/main/PackedContainer.h"
#include "sound/fzsl/device/FzslResult.h"
#include "sound/fzsl/se/FzslSeEngine.h"
#include "tools/datagen/DefaultData.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/SoundBankWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace fzsl::impl::se;

TEST(DefaultSoundBank, TheCommonBankAttachesAndAnswersItsQueries) {
    std::string archiveError;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, archiveError);
    ASSERT_NE(archive, nullptr) << archiveError;
    const std::vector<std::uint8_t>& index = archive->index;
    const std::vector<std::uint8_t>& body = archive->body;
    const std::uint8_t* record = index.data() + 32u * datagen::kCommonSoundBankId;
    const std::uint64_t offset = fzgl::ReadImageU32(record), size = fzgl::ReadImageU32(record + 8);
    ASSERT_LE(offset + size, body.size());
    std::vector<std::uint8_t> entry(body.begin() + offset, body.begin() + offset + size);
    ::CPackedContainer container;
    container.Attach(datagen::kSoundBankContainerKind, entry.data(), entry.size());
    ASSERT_EQ(container.GetCount(), 2u);
    const char* magics[2] = {"_HBW", "_DBW"};
    std::vector<std::uint8_t> bodies[2];
    for (std::uint32_t i = 0; i < 2; ++i) {
        const std::uint8_t* file = container.GetItem(i);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::memcmp(file, magics[i], 4), 0);
        ASSERT_EQ(std::memcmp(file + 4, "0000", 4), 0);
        const std::uint32_t total = fzgl::ReadImageU32(file + 8);
        ASSERT_EQ(total, container.GetItemSize(i));
        bodies[i].assign(file + 12, file + total);
    }
    std::vector<unsigned char> work(CSeEngine::GetWorkSize(SSeConfig{0, 1, 1, 4}) + 16);
    void* block = work.data() + ((16 - reinterpret_cast<std::uintptr_t>(work.data()) % 16) % 16);
    CSeEngine engine;
    ASSERT_EQ(engine.Initialize(nullptr, SSeConfig{0, 1, 1, 4}, block), fzsl::kFzslOk);
    const SBankImages images{bodies[0].data(), bodies[1].data(), static_cast<std::uint32_t>(bodies[0].size()),
                             static_cast<std::uint32_t>(bodies[1].size())};
    ASSERT_EQ(engine.AttachBank(0, 0, images), fzsl::kFzslOk);
    const char* names[datagen::kCommonSoundCount] = {"ui_select", "hit_light", "ambient_hum", "footstep"};
    const std::int32_t lengths[datagen::kCommonSoundCount] = {100, 500, 1000, 100};
    for (std::uint32_t s = 0; s < datagen::kCommonSoundCount; ++s) {
        char name[256];
        ASSERT_EQ(engine.GetSoundInfo(0, 0, s, 1, name, nullptr), fzsl::kFzslOk);
        EXPECT_STREQ(name, names[s]);
        EXPECT_EQ(engine.GetSoundLength(0, 0, s), lengths[s]) << names[s];
    }
    CSeEngine::SLoopQuery q{2, 0};
    ASSERT_EQ(engine.GetLoopFlags(0, 0, &q, 1), fzsl::kFzslOk);
    EXPECT_EQ(q.out, 1);
    engine.Terminate();
}

} // namespace
