// The embedded sky, star and cloud programs exist and read the constants under the names
// their shaders' tables give them.
#include "engine/environment/CloudHeightShader.h"
#include "engine/environment/CloudPlaneShader.h"
#include "engine/environment/SkyPlane.h"
#include "engine/environment/SkyPrograms.h"
#include "engine/environment/StarShader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace fzgl;

// The program is searched as raw bytes for the constant's name. The size is passed explicitly
// because the bytes may contain zeros, which would end a C string early. A name also counts as
// found when it is part of a longer one.
bool ProgramNames(const std::uint8_t* bytes, std::size_t size, const char* name) {
    const std::string_view all(reinterpret_cast<const char*>(bytes), size);
    return all.find(name) != std::string_view::npos;
}

TEST(SkyPrograms, EachProgramReadsItsTablesConstants) {
#if OVT_GPU_GL
    // first and count pick the run of table descriptors that one program must name. The sky
    // plane's vertex program takes descriptor 0 and its pixel program 3 to 9, so reordering a
    // table means changing these numbers too.
    struct Case {
        const std::uint8_t* bytes;
        std::size_t size;
        const CShaderConstantTable& table;
        std::uint32_t first, count;
    } cases[] = {
        {kSkyPlaneVertexProgram, kSkyPlaneVertexProgramSize, CSkyPlane::ConstantTable(), 0, 1},
        {kSkyPlanePixelProgram, kSkyPlanePixelProgramSize, CSkyPlane::ConstantTable(), 3, 7},
        {kStarVertexProgram, kStarVertexProgramSize, CStarShader::ConstantTable(), 0, 4},
        {kCloudPlaneVertexProgram, kCloudPlaneVertexProgramSize, CCloudPlaneShader::ConstantTable(), 0, 2},
        {kCloudPlanePixelProgram, kCloudPlanePixelProgramSize, CCloudPlaneShader::ConstantTable(), 3, 5},
        {kCloudHeightPixelProgram, kCloudHeightPixelProgramSize, CCloudHeightShader::ConstantTable(), 0, 6},
    };
    for (const Case& c : cases) {
        ASSERT_GT(c.size, 0u);
        for (std::uint32_t i = c.first; i < c.first + c.count; ++i) {
            const char* name = c.table.descriptors[i].name;
            EXPECT_TRUE(ProgramNames(c.bytes, c.size, name)) << name;
        }
    }
    // No names are looked up in these two programs; they only have to be present.
    EXPECT_GT(kStarPixelProgramSize, 0u);
    EXPECT_GT(kCloudHeightVertexProgramSize, 0u);
#else
    // Without the GL build the test reports itself as skipped, not passed.
    GTEST_SKIP() << "built without the shader tools";
#endif
}

} // namespace
