#include "tests/game/sound/SoundArchiveFixture.h"

#include "game/sound/SEManager.h"
#include "game/sound/SoundManager.h"
#include "game/sound/SoundPlay.h"
#include "game/sound/SoundSettings.h"
#include "platform/snd/MixerKnobs.h"
#include "sound/SoundResourceLock.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/wavebank/WaveBankWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes SEBankArchiveContainer(std::size_t sounds) {
    fixtures::WaveLayerPlan layer;
    layer.samples.assign(4800, 0);
    fixtures::WaveSoundPlan sound;
    sound.layers.push_back(layer);
    fixtures::WaveBankPlan plan;
    plan.sounds.assign(sounds, sound);
    const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);
    fixtures::PackedContainerWriter container(0);
    container.Add(fixtures::WaveBankFile("_HBW", bank.header));
    container.Add(fixtures::WaveBankFile("_DBW", bank.data));
    return container.Build();
}

// An archive holding the first common bank, a short priority file and both copies of
// voice bank 0's first block; the other common banks are missing.
class SEBankArchive : public SoundArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        fixtures::LinkDataWriter writer;
        writer.SetRaw(75, {0, 1, 0, 1});  // ids 1 and 3 have priority; the rest of the file is missing
        writer.SetRaw(125, SEBankArchiveContainer(8));
        writer.SetRaw(6037, SEBankArchiveContainer(2));
        writer.SetRaw(6387, SEBankArchiveContainer(3));
        // Three extra-bank entries, each a bank pair of its own.
        fixtures::PackedContainerWriter extras(0);
        extras.Add(SEBankArchiveContainer(1)).Add(SEBankArchiveContainer(2)).Add(SEBankArchiveContainer(3));
        writer.SetRaw(6900, extras.Build());
        StartSound(writer);
        m_manager = GetSEManager();
        ASSERT_NE(m_manager, nullptr);
    }

    CSEManager* m_manager = nullptr;
};

TEST_F(SEBankArchive, CommonBanksLoadAndMissingFilesStillCountAsLoaded) {
    EXPECT_EQ(m_manager->GetSlotBlock(0, 0), 0u);
    EXPECT_EQ(m_manager->GetSlotBlock(3, 1), 2u);  // file 127 is missing
    EXPECT_GE(m_manager->GetSlotBlock(0, 1), CSEManager::kEmptyBlock);  // block 1 is not common
    EXPECT_TRUE(IsSystemSELoaded());
    EXPECT_TRUE(PlaySystemSE0());
    EXPECT_EQ(CountSEEntries(), 1u);
    EXPECT_FALSE(PlaySE(128, 0, nullptr, 1.0f, 0.0f, 60, 0.0f));  // never loaded
    EXPECT_EQ(IsPrioritySE(0), 0u);
    EXPECT_EQ(IsPrioritySE(1), 1u);
    EXPECT_EQ(IsPrioritySE(3), 1u);
    EXPECT_EQ(IsPrioritySE(4), 0u);
}

TEST_F(SEBankArchive, VoiceSetIsReadAtEveryResolve) {
    ASSERT_TRUE(LoadCharacterVoiceBanks(0, false));
    EXPECT_TRUE(m_manager->IsVoiceBlockLoaded(14));
    EXPECT_FALSE(AreCharacterVoiceBanksLoaded(0));  // bank 0 has a second half
    SoundSlotRef where{};
    ASSERT_TRUE(m_manager->ResolveSoundId(1792, &where));
    EXPECT_EQ(where.slot, 4u);
    EXPECT_EQ(where.bank, 0u);
    SetVoiceSetOption(0);
    ASSERT_TRUE(m_manager->ResolveSoundId(1792 + 2, &where));
    EXPECT_EQ(where.slot, 19u);
    EXPECT_EQ(where.index, 2u);
    EXPECT_TRUE(PlayBankVoice(0, 2, 1.0f, 0.0f, 0.0f, nullptr));
    SetVoiceSetOption(1);
    ASSERT_TRUE(m_manager->ResolveSoundId(1792 + 2, &where));
    EXPECT_EQ(where.slot, 4u);
    EXPECT_FALSE(m_manager->ResolveSoundId(1792 + 256 * 150 + 130, &where));  // no second half above 99
    ASSERT_TRUE(UnloadCharacterVoiceBanks(0, false));
    EXPECT_FALSE(m_manager->ResolveSoundId(1792, &where));
    EXPECT_GE(m_manager->GetSlotBlock(19, 0), CSEManager::kEmptyBlock);
}

TEST_F(SEBankArchive, SeventeenthPartyBlockDoesNotFit) {
    for (std::uint32_t bank = 0; bank < 16; ++bank) EXPECT_TRUE(m_manager->LoadVoiceBlock(14 + bank)) << bank;
    EXPECT_FALSE(m_manager->LoadVoiceBlock(30));
    EXPECT_TRUE(m_manager->LoadVoiceBlock(14));  // already held
}

TEST_F(SEBankArchive, ExtraBankEntriesAlternateBetweenTheirTwoSlots) {
    EXPECT_FALSE(LoadExtraSEBankEntry(0));  // no file named yet
    ASSERT_TRUE(LoadExtraSEBanks(6900));
    EXPECT_EQ(m_manager->GetExtraBank(0).slot, 17u);
    EXPECT_EQ(m_manager->GetExtraBank(1).slot, 18u);
    EXPECT_FALSE(LoadExtraSEBankEntry(3));
    ASSERT_TRUE(LoadExtraSEBankEntry(0));
    ASSERT_TRUE(LoadExtraSEBankEntry(1));
    EXPECT_EQ(m_manager->GetSlotBlock(17, 0), 415u);
    EXPECT_EQ(m_manager->GetSlotBlock(18, 0), 416u);
    EXPECT_TRUE(m_manager->IsExtraEntryLoaded(0));
    EXPECT_TRUE(m_manager->IsExtraEntryLoaded(1));
    // The third goes where the first was; the second stays playable.
    ASSERT_TRUE(LoadExtraSEBankEntry(2));
    EXPECT_FALSE(m_manager->IsExtraEntryLoaded(0));
    EXPECT_TRUE(m_manager->IsExtraEntryLoaded(1));
    EXPECT_TRUE(m_manager->IsExtraEntryLoaded(2));
    EXPECT_EQ(m_manager->GetExtraBank(0).entry, 2u);
    ASSERT_TRUE(UnloadExtraSEBanks());
    EXPECT_GE(m_manager->GetSlotBlock(17, 0), CSEManager::kEmptyBlock);
    EXPECT_GE(m_manager->GetSlotBlock(18, 0), CSEManager::kEmptyBlock);
    EXPECT_FALSE(m_manager->IsExtraEntryLoaded(1));
    EXPECT_EQ(m_manager->GetExtraBank(0).memory, nullptr);
    // Loaded again and left for the manager's end to release.
    ASSERT_TRUE(LoadExtraSEBanks(6900));
    ASSERT_TRUE(LoadExtraSEBankEntry(1));
}

} // namespace
