#pragma once
// A running archive for one test: the engine file system over a temporary folder (the
// process works inside it), the system heap with its lock, and LINKDATA written there
// by the fixture writer. OpenArchive starts the reader, the pipeline and "BackRead".
#include "game/main/BackReadScheduler.h"
#include "game/main/DataArchive.h"
#include "game/main/Main.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tests/engine/core/FsFixture.h"
#include "tools/fixtures/LinkDataWriter.h"

#include <cstring>
#include <vector>

class ArchiveFixture : public FsFixture {
protected:
    void SetUp() override {
        FsFixture::SetUp();
        StartSystem();
        SetLargeMemoryFlag(false);
        ASSERT_TRUE(SystemMemoryBlocks());
        ASSERT_TRUE(SystemHeap::Initialize());
        ASSERT_TRUE(SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2));
        CMain::Instance()->SetQuitFlag(0);
    }

    void TearDown() override {
        CloseDataArchive();
        CMain::Instance()->SetQuitFlag(0);
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
        SetLargeMemoryFlag(true);
        FsFixture::TearDown();
    }

    // Writes the archive into the working folder.
    void WriteArchive(const fixtures::LinkDataWriter& writer) {
        ASSERT_TRUE(writer.Write(root_ + "/play/x"));
    }

    void PutBytes(const std::string& rel, const std::vector<std::uint8_t>& bytes) {
        Put(rel, std::string(bytes.begin(), bytes.end()));
    }

    // Reads a whole file into a vector through ReadArchiveFile; empty on failure.
    static std::vector<std::uint8_t> ReadWhole(std::int32_t id) {
        std::vector<std::uint8_t> out(GetArchiveFileSize(id));
        if (out.empty() || !ReadArchiveFile(id, out.data(), 0, 0, nullptr)) out.clear();
        return out;
    }

    static std::uint64_t HeapUsed() {
        std::uint64_t total = 0, used = 0, free = 0;
        SystemHeap::GetStats(&total, &used, &free);
        return used;
    }
};
