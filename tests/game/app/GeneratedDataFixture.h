#pragma once
// The whole program in process on the generated archive: each test gets its own copy of
// the once-generated data under its folder, a save folder beside it and the log captured
// from the start, and leaves the program's quit flag, save folder and log as it found them.
#include "game/main/Main.h"
#include "platform/UserFolders.h"
#include "source/system/LogFile.h"
#include "tests/engine/core/FsFixture.h"
#include "tests/tools/datagen/CapturedLog.h"
#include "tests/tools/datagen/GeneratedDataOnce.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

class GeneratedDataFixture : public FsFixture {
protected:
    void SetUp() override {
        FsFixture::SetUp();
        log_ = std::tmpfile();
        ASSERT_NE(log_, nullptr);
        AttachLogStream(log_);
        CMain::Instance()->SetQuitFlag(0);
        plat::SetDocumentsFolderOverride((root_ + "/save").c_str());
        std::string error;
        ASSERT_TRUE(datagentest::CopyGeneratedData(OVT_DATAGEN_SOURCES, root_ + "/play/x", error)) << error;
    }
    void TearDown() override {
        CMain::Instance()->SetQuitFlag(0);
        plat::SetDocumentsFolderOverride(nullptr);
        ResetLogFileForNewRun();
        if (log_ != nullptr) std::fclose(log_);
        log_ = nullptr;
        FsFixture::TearDown();
    }
    std::string Log() { return ReadCapturedLog(log_); }

    std::FILE* log_ = nullptr;
};
