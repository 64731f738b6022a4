#pragma once
// Tests over the generated game text: the generator's text set written into the test
// archive and its English tables loaded; unloaded again at the end.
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
