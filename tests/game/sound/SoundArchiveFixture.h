#pragma once
// A running archive written by the test, then sound device 0 over a stepped null
// sink and the game's sound managers started and loaded from that archive; all of it
// taken down again, with every sound block given back.
#include "tests/game/main/ArchiveFixture.h"
#include "tests/sound/SoundTestRig.h"

#include "game/sound/SoundManager.h"
#include "game/sound/SoundSettings.h"
#include "platform/snd/MixerKnobs.h"
#include "sound/SoundResourceLock.h"

class SoundArchiveFixture : public ArchiveFixture {
protected:
    // Writes the archive, opens it and starts the sound managers over it.
    void StartSound(const fixtures::LinkDataWriter& writer) {
        WriteArchive(writer);
        ASSERT_TRUE(OpenDataArchive());
        plat::snd::MixerKnobs knobs;
        knobs.sink = plat::snd::SinkKind::kNullStepped;
        plat::snd::SetMixerKnobs(knobs);
        fzgl::SoundDeviceDesc desc;
        m_device = fzgl::CSoundDevice::Create(0, desc, &m_allocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(InitSoundManagers());
        ASSERT_TRUE(LoadSoundData());
    }
    void TearDown() override {
        TermSoundManagers();
        if (m_device) fzgl::SoundReleaseRef(m_device);
        EXPECT_EQ(m_allocator.CountUsedBlocks(), 0u);
        plat::snd::SetMixerKnobs(plat::snd::MixerKnobs{});
        SetVoiceSetOption(1);
        ArchiveFixture::TearDown();
    }

    soundtest::CountingAllocator m_allocator;
    fzgl::CSoundDevice* m_device = nullptr;
};
