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
#include "tools/datagen/SourceFile.h"
#include "tools/datagen/VoiceBankWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace fzsl::impl::se;

// The two bank files of a generated sound-bank entry, as the engine attaches them.
struct GeneratedBank {
    // Index 0 holds the body of the _HBW file and index 1 that of the _DBW file, both without
    // their 12-byte headers.
    std::vector<std::uint8_t> bodies[2];
};

// Returns void because the fatal assertions need it. After a failure the output may be partly
// filled, so callers must check for one before using it.
void ReadGeneratedBank(std::uint32_t id, GeneratedBank& out) {
    std::string archiveError;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, archiveError);
    ASSERT_NE(archive, nullptr) << archiveError;
    const std::vector<std::uint8_t>& index = archive->index;
    const std::vector<std::uint8_t>& body = archive->body;
    const std::uint8_t* record = index.data() + 32u * id;
    // Held in 64 bits so that the bounds check cannot wrap: 0xFFFFFFF0 plus 0x20 stays above 32
    // bits and fails.
    const std::uint64_t offset = fzgl::ReadImageU32(record), size = fzgl::ReadImageU32(record + 8);
    ASSERT_LE(offset + size, body.size());
    // The container works on this local copy, which ends with the function; the bodies are
    // therefore copied out below.
    std::vector<std::uint8_t> entry(body.begin() + offset, body.begin() + offset + size);
    ::CPackedContainer container;
    container.Attach(datagen::kSoundBankContainerKind, entry.data(), entry.size());
    ASSERT_EQ(container.GetCount(), 2u);
    const char* magics[2] = {"_HBW", "_DBW"};
    for (std::uint32_t i = 0; i < 2; ++i) {
        const std::uint8_t* file = container.GetItem(i);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::memcmp(file, magics[i], 4), 0);
        ASSERT_EQ(std::memcmp(file + 4, "0000", 4), 0);
        const std::uint32_t total = fzgl::ReadImageU32(file + 8);
        // The header's total counts the header itself. Requiring it to equal the item's size keeps
        // the copy below inside the item: a total of 112 gives a body of 100 bytes.
        ASSERT_EQ(total, container.GetItemSize(i));
        out.bodies[i].assign(file + 12, file + total);
    }
}

// Each test calls Attach before any query. Attach fills the bank, then the aligned work block,
// then starts the engine and attaches the bank; TearDown ends the engine if it was started.
class DefaultSoundBank : public ::testing::Test {
protected:
    void Attach(std::uint32_t id) {
        ReadGeneratedBank(id, m_bank);
        // A fatal assertion leaves only the function it is in, so the failure has to be passed on
        // by hand.
        if (HasFatalFailure()) return;
        // The 16 extra bytes leave room to move the start up to a 16-byte boundary. The size is
        // asked for with the same configuration that Initialize gets.
        m_work.resize(CSeEngine::GetWorkSize(SSeConfig{0, 1, 1, 4}) + 16);
        // An address 8 past a boundary moves up by 8; one already on a boundary gives 16, which
        // the outer remainder turns into 0.
        void* block = m_work.data() + ((16 - reinterpret_cast<std::uintptr_t>(m_work.data()) % 16) % 16);
        ASSERT_EQ(m_engine.Initialize(nullptr, SSeConfig{0, 1, 1, 4}, block), fzsl::kFzslOk);
        // Set before the bank is attached, so that the engine is still terminated if attaching
        // fails.
        m_initialised = true;
        const SBankImages images{m_bank.bodies[0].data(), m_bank.bodies[1].data(),
                                 static_cast<std::uint32_t>(m_bank.bodies[0].size()),
                                 static_cast<std::uint32_t>(m_bank.bodies[1].size())};
        ASSERT_EQ(m_engine.AttachBank(0, 0, images), fzsl::kFzslOk);
    }
    void TearDown() override {
        if (m_initialised) m_engine.Terminate();
    }
    void ExpectSound(std::uint32_t sound, const char* name, std::int32_t length, std::int32_t loops) {
        char got[256];
        // Fatal, because the name buffer is uninitialised and is compared next.
        ASSERT_EQ(m_engine.GetSoundInfo(0, 0, sound, 1, got, nullptr), fzsl::kFzslOk) << name;
        EXPECT_STREQ(got, name);
        EXPECT_EQ(m_engine.GetSoundLength(0, 0, sound), length) << name;
        CSeEngine::SLoopQuery q{sound, 0};
        ASSERT_EQ(m_engine.GetLoopFlags(0, 0, &q, 1), fzsl::kFzslOk) << name;
        EXPECT_EQ(q.out, loops) << name;
    }
    // Members are destroyed in reverse order, so the engine goes before the work block and the
    // bank bytes it was given.
    GeneratedBank m_bank;
    std::vector<unsigned char> m_work;
    CSeEngine m_engine;
    bool m_initialised = false;
};

TEST_F(DefaultSoundBank, TheCommonBankAttachesAndAnswersItsQueries) {
    ASSERT_NO_FATAL_FAILURE(Attach(datagen::kCommonSoundBankId));
    const char* names[datagen::kCommonSoundCount] = {"ui_select", "hit_light", "ambient_hum", "footstep"};
    const std::int32_t lengths[datagen::kCommonSoundCount] = {100, 500, 1000, 100};
    // Only index 2, the ambient hum, is expected to loop.
    for (std::uint32_t s = 0; s < datagen::kCommonSoundCount; ++s) ExpectSound(s, names[s], lengths[s], s == 2 ? 1 : 0);
}

// Sounds 273 and 274 are indices 17 and 18 of category 2's bank: the running rumble
// loops, its end does not.
TEST_F(DefaultSoundBank, TheRumbleBankHoldsItsLoopItsEndAndTheFootstep) {
    ASSERT_NO_FATAL_FAILURE(Attach(datagen::kRumbleBankId));
    ExpectSound(datagen::kRumbleLoopIndex, "rumble_loop", 1000, 1);
    ExpectSound(datagen::kRumbleEndIndex, "rumble_end", 500, 0);
    // This footstep is 125 long, against 100 for the one in the common bank.
    ExpectSound(datagen::kFootstepIndex, "footstep", 125, 0);
}

// Every family member and monster of the generated tables speaks from its own bank:
// the bank of its character code (family id, or 100 + monster id) in both voice sets,
// holding the eight cries, the fall the longest.
TEST_F(DefaultSoundBank, EveryFamilyAndMonsterHasItsVoiceBankInBothSets) {
    std::vector<std::uint32_t> banks;
    // The base keeps the two tables apart: id 3 is bank 3 for a family and bank 103 for a monster.
    for (const auto& [file, base] : {std::pair<const char*, std::uint32_t>{"families.txt", 0u}, {"monsters.txt", 100u}}) {
        std::vector<datagen::SourceLine> lines;
        std::string error;
        ASSERT_TRUE(datagen::ReadSourceLines(std::string(OVT_DATAGEN_SOURCES) + "/tables/" + file, lines, error)) << error;
        for (const datagen::SourceLine& line : lines) {
            std::int64_t id = 0;
            // Lines without fields, or whose first field is not accepted as an id, are passed
            // over.
            if (line.fields.empty() || !datagen::ParseSourceNumber(line.fields[0], 0, 199, &id)) continue;
            banks.push_back(base + static_cast<std::uint32_t>(id));
        }
    }
    // With no ids the loop below would check nothing and still pass.
    ASSERT_FALSE(banks.empty());
    for (const std::uint32_t bank : banks) {
        // Ties the tables to the list of voice banks. The next loop walks that list, so together
        // they cover each table id in both sets.
        EXPECT_NE(std::find(std::begin(datagen::kVoiceBanks), std::end(datagen::kVoiceBanks), bank),
                  std::end(datagen::kVoiceBanks))
            << "bank " << bank << " has no voice file";
    }
    for (const std::uint32_t bank : datagen::kVoiceBanks) {
        for (const std::uint32_t first : {datagen::kVoiceSet0FirstId, datagen::kVoiceSet1FirstId}) {
            SCOPED_TRACE("bank " + std::to_string(bank) + " file " + std::to_string(first + bank));
            // One engine serves all the banks in turn, so it is terminated before Attach replaces
            // the bank and the work block under it.
            TearDown();
            // Cleared so that, if Attach fails before Initialize, the framework's own TearDown
            // does not terminate the engine a second time.
            m_initialised = false;
            ASSERT_NO_FATAL_FAILURE(Attach(first + bank));
            std::int32_t longest = 0;
            for (std::uint32_t k = 0; k < datagen::kVoiceCries; ++k) {
                const std::int32_t length = m_engine.GetSoundLength(0, 0, k);
                EXPECT_GT(length, 100) << "cry " << k;
                longest = std::max(longest, length);
            }
            // Index 7 is the last of the eight cries, the fall. Another cry of equal length would
            // still pass.
            EXPECT_EQ(m_engine.GetSoundLength(0, 0, 7), longest);
        }
    }
}

} // namespace
