// The star program's shader on recorded command words: the twinkle table against a
// direct evaluation, every star on the far plane, one point draw of the whole field and
// nothing at all at intensity 0.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/environment/StarField.h"
#include "engine/environment/StarShader.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/Camera.h"
#include "engine/shader/ShaderStateManager.h"
#include "tests/engine/shader/AccessoryRig.h"
#include "tools/fixtures/StarFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::ShaderRig;

// The wave as written out: sum of eight octaves, each twice the frequency of the last.
double DirectTwinkle(int i) {
    // Samples step by pi / 48, so x0 covers half a turn over 48 samples. The octaves start at k =
    // 1, and sin(2 x0) already repeats after 48, as do all the higher ones.
    const double x0 = i * 3.14159265358979 / 48.0;
    // The amplitude swells with sin(x0), from 0.12 at i = 0 to 0.18 at i = 24.
    double value = 0.8, amplitude = (std::sin(x0) + 2.0) * 0.06;
    for (int k = 1; k <= 8; ++k) {
        // The decay comes before the use, so the first octave is already weighted by 0.85.
        amplitude *= 0.85;
        value += std::sin(x0 * std::pow(2.0, k)) * amplitude;
    }
    return value;
}

TEST(StarTwinkle, TableHoldsFourSamplesPerVectorWrappingToTheFirst) {
    Vector4 table[kStarTwinkleVectors];
    BuildStarTwinkleTable(table);
    for (int j = 0; j < 16; ++j) {
        // Reads the vector as four consecutive floats, x to w.
        const float* v = &table[j].x;
        // Vector j starts at sample 3j, so its w repeats the next vector's x: vector 1 holds
        // samples 3 to 6 and vector 15 holds 45, 46, 47 and 0. The tolerance covers float against
        // double arithmetic.
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(v[c], DirectTwinkle((3 * j + c) % 48), 2e-5) << j << " " << c;
    }
    EXPECT_EQ(table[15].w, table[0].x) << "sample 48 is sample 0";
}

TEST(StarShader, DrawsEveryStarAsOnePointOnTheFarPlane) {
    ShaderRig rig;
    fixtures::ShaderLibrary lib = AccessoryShader::Library({}, {{kStarTextureSampler, 0, 1, 0, "sStar"}});
    AccessoryShader a{rig, rig.Make<CStarShader>(fixtures::WriteShaderLibrary(lib), &CStarShader::ConstantTable())};
    auto* stars = static_cast<CStarShader*>(a.shader);
    ASSERT_NE(stars, nullptr);
    ASSERT_NE(stars->m_stateManager, nullptr);
    Vector4 table[kStarTwinkleVectors];
    BuildStarTwinkleTable(table);
    EXPECT_EQ(stars->m_twinkleTable[5].y, table[5].y) << "built by Setup";

    // Declared before the heap that is laid over it, so it is destroyed after it.
    std::vector<std::uint8_t> memory(1u << 20);
    CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    fixtures::StarFile file;
    // The count of seven comes back as the third word of the draw command.
    file.stars.resize(7);
    const fixtures::Bytes bytes = fixtures::WriteStarFile(file);
    CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    CStarField* field = CStarField::Create(&stream, bytes.size(), nullptr, rig.gfx, &heap);
    ASSERT_NE(field, nullptr);
    // Scale and phase differ from each other so that a swap would show: they end up in w and x of
    // vStarTwinkle.
    field->m_scaleValue = 2.0f;
    field->m_phase = 0.25f;

    // A reference, so the writes below change the state manager's own camera and not a copy.
    S_CAMERA& camera = stars->m_stateManager->m_defaultCamera;
    camera.eye = Vector4{10.0f, 500.0f, -20.0f, 1.0f};
    Matrix44 view, projection;
    Matrix44Identity(&view);
    // Vectors are rows here, so the translation sits in row 3. Minus the eye position takes the
    // eye to the origin.
    view.m[3][0] = -10.0f; view.m[3][1] = -500.0f; view.m[3][2] = 20.0f;
    MatrixPerspectiveFov(&projection, 1.0f, 16.0f / 9.0f, 1.0f, 5000.0f, 2, 1.0f);
    Matrix44Product(&camera.viewProjection, &view, &projection);

    ASSERT_TRUE(stars->BeginStars());
    // The mark is set after BeginStars and the words are taken before EndStars, so the counts
    // cover what Draw itself records.
    const std::uint32_t* from = rig.Mark();
    stars->Draw(*field);
    const auto words = rig.Since(from);
    stars->EndStars();
    const auto draws = shadertest::OfOp(words, kGfxDraw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].High(), 0u) << "a point list";
    EXPECT_EQ(draws[0].words[2], 7u) << "every star";
    shadertest::ExpectNear4(a.Own("vStarIntensity"), {0, 1, 1, 0.0005f}, 0, "intensity");
    shadertest::ExpectNear4(a.Own("vStarTwinkle"), {0.25f, 16, 3, 2}, 0, "twinkle");
    // A planet of no size: a = eye height, b = -eye height.
    shadertest::ExpectNear4(a.Own("vStarPlanet"), {-500, 250000, -250000, 0}, 0, "planet");

    // Every direction lands with clip z = clip w: depth 1, the far plane.
    for (const Vector4& d : {Vector4{0, 0, -1, 1}, Vector4{0.3f, 0.4f, -0.866f, 1}, Vector4{0, 1, 0, 1}}) {
        const float* r[3] = {&stars->m_transform[0].x, &stars->m_transform[1].x, &stars->m_transform[2].x};
        const float cz = r[2][0] * d.x + r[2][1] * d.y + r[2][2] * d.z + r[2][3];
        // The expected matrix is the field's orientation moved to the eye: the stars travel with
        // the camera.
        Matrix44 placed = field->m_orientation;
        placed.m[3][0] = camera.eye.x; placed.m[3][1] = camera.eye.y; placed.m[3][2] = camera.eye.z;
        placed.m[3][3] = 1.0f;
        Matrix44 clip;
        Matrix44Product(&clip, &placed, &camera.viewProjection);
        // With row vectors, clip w is the direction against column 3, while the shader's cz above
        // is a dot product with its third transform vector.
        const float w = d.x * clip.m[0][3] + d.y * clip.m[1][3] + d.z * clip.m[2][3] + clip.m[3][3];
        EXPECT_NEAR(cz, w, 1e-3f);
    }

    // At intensity 0 nothing is recorded and the transform stays as it was.
    const Vector4 before = stars->m_transform[0];
    camera.eye.x = 99.0f;
    field->m_intensity = 0.0f;
    // Intensity belongs to the field, which is passed only to Draw, so beginning still succeeds.
    ASSERT_TRUE(stars->BeginStars());
    from = rig.Mark();
    stars->Draw(*field);
    const auto none = rig.Since(from);
    stars->EndStars();
    EXPECT_TRUE(shadertest::OfOp(none, kGfxDraw).empty());
    EXPECT_EQ(stars->m_transform[0].x, before.x);
    // The field must go back before the heap's blocks are counted.
    field->Release();
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);
}

} // namespace
