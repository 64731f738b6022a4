#pragma once
// The generated game text of every language in an archive of its own, English loaded.
#include "game/data/GameTextSet.h"
#include "game/ui/TextDrawer.h"
#include "source/system/Settings.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/TextSetWriter.h"

#include "game/main/PackedContainer.h"

#include <gtest/gtest.h>

#include <vector>

// The generated game text of every language, written once per test program: the
// fixtures over it copy the one archive rather than generate it again for every case.
struct SGeneratedTextOnce {
    datagen::EntrySink sink;
    bool written = false;
};

inline const SGeneratedTextOnce& GeneratedTextOnce() {
    static SGeneratedTextOnce once;
    static const bool done = (once.written = datagen::WriteTextSet(OVT_DATAGEN_SOURCES, 2, once.sink), true);
    (void)done;
    return once;
}

inline const fixtures::LinkDataWriter& GeneratedTextArchive() { return GeneratedTextOnce().sink.Archive(); }

// The text set's loader over that archive, read in place: no archive file needed.
inline bool LoadGeneratedTextContainer(CPackedContainer& container, std::uint32_t resourceId) {
    const std::vector<std::uint8_t>* bytes = GeneratedTextArchive().RawEntry(resourceId);
    if (!bytes || bytes->empty()) return false;
    container.Attach(0, const_cast<std::uint8_t*>(bytes->data()), bytes->size());
    return true;
}

class GeneratedTextFixture : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        const SGeneratedTextOnce& text = GeneratedTextOnce();
        ASSERT_TRUE(text.written) << text.sink.Error();
        WriteArchive(text.sink.Archive());
        ASSERT_TRUE(OpenDataArchive());
        SetTextLanguage(kLanguageEnglish);
        GameTextSet().Load(kLanguageEnglish);
        ASSERT_TRUE(GameTextSet().IsLoaded());
    }
    void TearDown() override {
        GameTextSet().Unload();
        ArchiveFixture::TearDown();
    }
};

// The same with a text drawer over a stand-in font texture: glyphs are laid out where
// they go, nothing is drawn.
class GeneratedTextDrawerFixture : public GeneratedTextFixture {
protected:
    void SetUp() override {
        GeneratedTextFixture::SetUp();
        CTextDrawer::Create()->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
    }
    void TearDown() override {
        CTextDrawer::Destroy();
        GeneratedTextFixture::TearDown();
    }
};
