#pragma once
// What the deferred renderer's tests share: the archive fixture over a system block that
// holds the 78 pass shaders, the engine accessories they name, a 1280 x 720 "Resolution",
// and an archive of the generated pass shaders (one row broken when asked) and, when
// asked, the generator's renderer files.
#include "engine/shader/GBufferAccessory.h"
#include "engine/shader/MaterialLightingAccessories.h"
#include "engine/shader/StandardMaterialPrograms.h"
#include "source/system/Settings.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/datagen/DecalFileData.h"
#include "tools/datagen/DeferredRendererFiles.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/IdPlan.h"
#include "tools/datagen/ShaderLibraries.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The generated pass-shader libraries, built once per program.
inline const std::vector<fixtures::Bytes>& GeneratedPassLibraries() {
    static std::vector<fixtures::Bytes> libraries;
    if (libraries.empty()) {
        for (std::uint32_t i = 0; i < datagen::kPassShaderCount; ++i) {
            shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(
                datagen::PassShaderDescription(i, "PassShader" + std::to_string(i)), datagen::PassShaderPrograms());
            EXPECT_TRUE(built.ok) << i << ": " << built.message;
            libraries.push_back(std::move(built.file));
        }
    }
    return libraries;
}

class DeferredRendererArchive : public ArchiveFixture {
protected:
    static bool HasPrograms() { return fzgl::FindStandardMaterialProgram("DeferredShading.ps.cso") != nullptr; }

    // The archive fixture's set-up with the larger system block.
    void StartRendererSystem() {
        FsFixture::SetUp();
        block_.assign(96u << 20, 0);
        const fzgl::S_SYSTEM_CREATE_PARAM param{{kGameFlags, 10, 64, 1, 0, 0}, nullptr};
        system_ = fzgl::CreateSystemInBlock(block_.data(), block_.size(), &param);
        ASSERT_NE(system_, nullptr);
        fs_ = system_->m_fileSystem;
        SetLargeMemoryFlag(false);
        ASSERT_TRUE(SystemMemoryBlocks());
        ASSERT_TRUE(SystemHeap::Initialize());
        ASSERT_TRUE(SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2));
        CMain::Instance()->SetQuitFlag(0);
        fzgl::RegisterGBufferCreator();
        fzgl::RegisterClusterLightListCreator();
        fzgl::RegisterClusterDecalListCreator();
        fzgl::RegisterIndexedRimCreator();
        fzgl::RegisterAmbientOcclusionCreator();
        m_resolution = GameSettings().Get(SettingId::Resolution);
        GameSettings().Set(SettingId::Resolution, 3);
        m_started = true;
    }
    void StopRendererSystem() {
        if (!m_started) return;
        GameSettings().Set(SettingId::Resolution, m_resolution);
        ArchiveFixture::TearDown();
        m_started = false;
    }

    // File 173 of the generated libraries, item `broken` (when below 78) replaced by bytes
    // that are no library; with `rendererFiles`, the generator's files 195-202.
    // With `skinFilter`, the generator's file 4357 too; with `decalFile`, that decal file
    // in place of the generator's.
    void WritePassShaders(std::uint32_t broken = 78, bool rendererFiles = false, bool skinFilter = false,
                          const fixtures::Bytes* decalFile = nullptr) {
        fixtures::PackedContainerWriter container(0);
        for (std::uint32_t i = 0; i < datagen::kPassShaderCount; ++i)
            container.Add(i == broken ? fixtures::Bytes(64, 0xA5) : GeneratedPassLibraries()[i]);
        datagen::EntrySink sink;
        ASSERT_TRUE(sink.PutRaw(datagen::Writer::ShaderLibraries, datagen::kPassShaderFileId, container.Build()));
        if (rendererFiles) {
            ASSERT_TRUE(datagen::WriteDeferredRendererFiles(sink)) << sink.Error();
            if (decalFile != nullptr)
                ASSERT_TRUE(sink.PutRaw(datagen::Writer::DeferredRenderer, datagen::kDecalFileId, *decalFile));
            else
                ASSERT_TRUE(datagen::WriteDecalFile(OVT_DATAGEN_SOURCES, sink)) << sink.Error();
        }
        if (skinFilter) {
            ASSERT_TRUE(datagen::WriteSkinFilter(sink)) << sink.Error();
        }
        WriteArchive(sink.Archive());
        ASSERT_TRUE(OpenDataArchive());
    }

    std::uint32_t m_resolution = 0;
    bool m_started = false;
};
