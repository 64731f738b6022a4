// The sky's and the sea's entries of the default archive, read through the classes that
// use them: the star catalogue loads as a star field, the textures as texture sets of the
// planned counts (the normal-map animation's frames loop), and the libraries build the
// sky plane, cloud plane, density pass, star and statistical ocean shaders.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/environment/OceanShader.h"
#include "engine/environment/SkyPrograms.h"
#include "engine/environment/StarField.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "tools/datagen/OceanData.h"
#include "tools/datagen/SkyData.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace fzgl;

// Combines four bytes with the lowest first, so 00 01 00 00 reads as 256 and no alignment is
// needed. The top byte is widened to unsigned before its shift, because a byte promotes to a
// signed int and a value of 128 or more would reach the sign bit.
std::uint32_t Word(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A view into the archive's body that owns nothing, so it is usable only while the archive stays
// loaded.
struct Entry {
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
};

Entry ArchiveEntry(const datagentest::GeneratedArchive& archive, std::uint32_t id) {
    // Index records are 32 bytes, so id 3 starts at byte 96. The word at 0 is the offset into the
    // body and the word at 8 the size. The caller must pass an id the index holds.
    const std::uint8_t* record = archive.index.data() + 32u * id;
    EXPECT_EQ(Word(record + 24), 0u) << id << " is stored raw";
    return {archive.body.data() + Word(record), Word(record + 8)};
}

class DefaultSkyOceanData : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, error);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests use the
        // archive without checking it again.
        ASSERT_NE(archive, nullptr) << error;
    }
    // The texture file of an entry, or item `item` of a packed container.
    CDX11TexContext* Textures(std::uint32_t id, std::int32_t item) {
        Entry e = ArchiveEntry(*archive, id);
        // A negative item takes the whole entry as one texture file.
        if (item >= 0) {
            EXPECT_GT(Word(e.bytes), static_cast<std::uint32_t>(item));
            // The container starts with its item count, then an offset and size pair of 8 bytes
            // per item: item 1 has its offset at byte 12 and its size at byte 16.
            const std::uint32_t offset = Word(e.bytes + 4 + 8 * item), size = Word(e.bytes + 8 + 8 * item);
            // The sum is made in 64 bits so that a large offset cannot wrap round and pass. The
            // null result fails the caller's assertion.
            if (std::uint64_t{offset} + size > e.size) return nullptr;
            // Item offsets count from the start of the container, not of the archive body.
            e = {e.bytes + offset, size};
        }
        CByteArrayInputStream stream;
        stream.Attach(e.bytes, 0, e.size);
        return rig.gfx->CreateTextureFromStream(&stream);
    }
    CShaderFile* Library(const std::uint8_t* bytes, std::uint32_t size) {
        CByteArrayInputStream stream;
        stream.Attach(bytes, 0, size);
        return CShaderFile::CreateFromStream(&stream, GetSystem()->m_allocator, GetSystem()->m_allocator);
    }

    const datagentest::GeneratedArchive* archive = nullptr;
    fixtures::NullGraphics rig{96ull << 20};
};

TEST_F(DefaultSkyOceanData, StarsAndTexturesLoadThroughTheirReaders) {
    const Entry stars = ArchiveEntry(*archive, datagen::kStarFileId);
    CByteArrayInputStream stream;
    stream.Attach(stars.bytes, 0, stars.size);
    CStarField* field = CStarField::Create(&stream, stars.size, nullptr, rig.gfx, GetSystem()->m_allocator);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetCount(), 2000u);
    field->Release();

    struct Set {
        std::uint32_t id;
        std::int32_t item;
        std::uint32_t count, width, height;
    };
    // Both sky entries are single files, hence item -1. The ocean entry packs two: the animation's
    // frames, then one separate texture.
    const Set sets[] = {{datagen::kSkyTextureFileId, -1, 2, 256, 16},
                        {datagen::kCloudTextureFileId, -1, datagen::kCloudTextureCount, 128, 128},
                        {datagen::kOceanTextureFileId, 0, datagen::kOceanNormalFrames, 64, 64},
                        {datagen::kOceanTextureFileId, 1, 1, 64, 64}};
    for (const Set& s : sets) {
        // Item -1 becomes unsigned here and the sum wraps back to one less than ten times the id,
        // so an id of 5 would trace as 49, and as 51 for item 1.
        SCOPED_TRACE(s.id * 10 + s.item);
        CDX11TexContext* textures = Textures(s.id, s.item);
        ASSERT_NE(textures, nullptr);
        EXPECT_EQ(textures->m_count, s.count);
        const S_TEXTURE_BINDING* first = textures->Slot(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->m_width, s.width);
        EXPECT_EQ(first->m_height, s.height);
        ReleaseRefLocked(textures);
    }
}

TEST_F(DefaultSkyOceanData, TheTexturesTileAndTheNormalMapLoops) {
    // Cloud channel k tiles: texel 0 and texel `size` are the same.
    std::uint8_t a[4], b[4], c[4];
    // Column 128 is one texture width past column 0. Two rows are tried, so a match on the top row
    // alone is not enough.
    for (std::uint32_t y : {0u, 37u}) {
        datagen::CloudTexel(a, 0, y, 7, 101);
        datagen::CloudTexel(b, 128, y, 7, 101);
        EXPECT_EQ(std::memcmp(a, b, 4), 0) << y;
    }
    // Frame 8 is frame 0 again, frame 1 differs; x = 64 is x = 0.
    datagen::OceanNormalTexel(a, 5, 9, 0);
    // From here a stays the reference, texel (5, 9) of frame 0, while b is reused for the wrap in
    // x.
    datagen::OceanNormalTexel(b, 5, 9, 8);
    datagen::OceanNormalTexel(c, 5, 9, 1);
    EXPECT_EQ(std::memcmp(a, b, 4), 0);
    EXPECT_NE(std::memcmp(a, c, 4), 0);
    // 69 is 5 plus the width of 64. Channels 0 and 2 may differ by one step, whereas the frame
    // loop above must match byte for byte.
    datagen::OceanNormalTexel(b, 69, 9, 0);
    EXPECT_NEAR(a[0], b[0], 1);
    EXPECT_NEAR(a[2], b[2], 1);
}

TEST_F(DefaultSkyOceanData, TheLibrariesBuildTheirShaders) {
    const Entry container = ArchiveEntry(*archive, datagen::kSkyShaderFileId);
    // Fatal on a mismatch, as the loop below reads one table pair per expected shader.
    ASSERT_EQ(Word(container.bytes), datagen::kSkyShaderCount);
    // When the sky plane's vertex program has size zero, the libraries are still loaded and their
    // names checked, but pass counts and shader creation are skipped, for the ocean too.
    const bool programs = kSkyPlaneVertexProgramSize != 0;
    // Four blocks of the sky plane's flags; one pass each for the others.
    const std::uint64_t passRecords[datagen::kSkyShaderCount] = {4, 1, 1, 1};
    for (std::uint32_t row = 0; row < datagen::kSkyShaderCount; ++row) {
        SCOPED_TRACE(row);
        const std::uint32_t offset = Word(container.bytes + 4 + 8 * row), size = Word(container.bytes + 8 + 8 * row);
        // Checked before the library is read, so the stream stays inside the entry.
        ASSERT_LE(std::uint64_t{offset} + size, container.size);
        CShaderFile* lib = Library(container.bytes + offset, size);
        ASSERT_NE(lib, nullptr);
        EXPECT_EQ(std::string(lib->GetName()), "SkyShader" + std::to_string(row));
        if (programs) {
            EXPECT_EQ(lib->GetPassRecordCount(), passRecords[row]);
            S_SHADER_FACTORY_ARGS args;
            args.context = rig.gfx;
            args.file = lib;
            CShader* shader = datagen::CreateSkyShader(row, args);
            EXPECT_NE(shader, nullptr);
            // The expectation above does not stop the test, so a null shader gets this far. A
            // shader that was built is released before the library it came from.
            if (shader) shader->Release();
        }
        lib->Release();
    }

    const Entry ocean = ArchiveEntry(*archive, datagen::kOceanShaderFileId);
    // Unlike the sky's, this entry is a bare library with no container table, so it is passed
    // whole.
    CShaderFile* lib = Library(ocean.bytes, ocean.size);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(std::string(lib->GetName()), "StatisticalOcean");
    if (programs) {
        S_SHADER_FACTORY_ARGS args;
        args.context = rig.gfx;
        args.file = lib;
        // The sky shaders get only a context and a file from this test; here the factory template
        // is called directly and the constant table is passed along.
        args.table = &CStatisticalOceanShaderCommon::ConstantTable();
        CShader* shader = CreateShaderFromFile<CDX11StatisticalOceanShader>(args);
        EXPECT_NE(shader, nullptr);
        if (shader) shader->Release();
    }
    lib->Release();
}

} // namespace
