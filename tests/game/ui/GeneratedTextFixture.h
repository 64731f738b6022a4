#pragma once
// The generated game text of every language in an archive of its own, English loaded.
#include "game/data/GameTextSet.h"
#include "source/system/Settings.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/TextSetWriter.h"

#include <gtest/gtest.h>

class GeneratedTextFixture : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        datagen::EntrySink sink;
        ASSERT_TRUE(datagen::WriteTextSet(OVT_DATAGEN_SOURCES, 2, sink)) << sink.Error();
        WriteArchive(sink.Archive());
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
