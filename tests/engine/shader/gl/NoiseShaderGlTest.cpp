// The noise pass on the OpenGL backend: four value-noise layers over the seed-1
// permutation texture drawn over the whole 64 x 64 frame, every pixel within 2 of the
// same noise evaluated here.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/shader/NoiseShader.h"
#include "tests/engine/shader/gl/ShaderGlFrame.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fzgl;

using NoiseShaderGl = gltest::ShaderGlFrame;

// Evaluates on the processor, in double precision, the value noise that the pixel program should
// draw, so that the frame can be compared channel by channel. Lattice looks up a corner value,
// Value blends four corners, and Layer sums octaves of Value. The test draws four layers in one
// pass, one to each colour channel, then works out every pixel centre with the same parameters and
// counts the channels that differ too much.
struct ReferenceNoise {
    std::uint8_t p[256];
    explicit ReferenceNoise(std::uint32_t seed) { BuildNoisePermutation(seed, p); }

    // Masking with 255 repeats the lattice every 256 cells and keeps both lookups inside the
    // table, also for negative coordinates. Dividing by 255 gives 0 to 1.
    double Lattice(int x, int y) const { return p[(p[x & 255] + y) & 255] / 255.0; }
    double Value(double u, double v) const {
        const double cx = std::floor(u), cy = std::floor(v);
        const double fx = u - cx, fy = v - cy;
        // Smoothstep weights, flat at the lattice points: a fraction of 0.25 gives 0.0625 x 2.5 =
        // 0.15625.
        const double wx = fx * fx * (3 - 2 * fx), wy = fy * fy * (3 - 2 * fy);
        const int x = static_cast<int>(cx), y = static_cast<int>(cy);
        const double top = Lattice(x, y) + (Lattice(x + 1, y) - Lattice(x, y)) * wx;
        const double bottom = Lattice(x, y + 1) + (Lattice(x + 1, y + 1) - Lattice(x, y + 1)) * wx;
        return top + (bottom - top) * wy;
    }
    double Layer(double u, double v, int octaves, double persistence, double offset) const {
        double sum = 0, amplitude = 1, frequency = 1;
        // At most 8 octaves are summed, whatever count is passed. The offset is added after the
        // frequency scaling, so it is the same shift in every octave.
        for (int o = 0; o < octaves && o < 8; ++o) {
            sum += amplitude * Value(u * frequency + offset, v * frequency + offset);
            amplitude *= persistence;
            frequency *= 2;
        }
        // Not normalised: two octaves at persistence 0.5 can reach 1.5, which the caller's noise
        // scale of 0.5 brings to 0.75.
        return sum;
    }
};

TEST_F(NoiseShaderGl, FourLayersMatchTheNoiseEvaluatedHere) {
    const fixtures::ShaderLibrary lib = OnePassLibrary(EmbeddedProgram("Noise.vs.cso"), EmbeddedProgram("Noise.ps.cso"),
                                                       {{128, 0, 0, 0, "sPermutation"}});
    auto* noise = MakeShaderFrom<CNoiseShader>(fixtures::WriteShaderLibrary(lib), &CNoiseShader::ConstantTable());
    ASSERT_NE(noise, nullptr);

    // Each layer's lattice every 8 pixels at its first octave, except layer 3's every 16.
    const NoiseParameters params{{1, 2, 3, 1},
                                 {0.5f, 0.5f, 0.5f, 0.5f},
                                 {0.125f, 0.25f, 0.5f, 0.0625f},
                                 {0.125f, 0.25f, 0.5f, 0.0625f},
                                 {1, 0.5f, 0.5f, 1},
                                 {0, 0, 0, 0.25f}};
    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF404040u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    ASSERT_TRUE(noise->BeginNoise());
    noise->GenerateNoiseLayers(params);
    noise->EndNoise();
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    // Fatal here, since the image below is only meaningful once the submitted frame has been
    // replayed.
    ASSERT_TRUE(gfx->IsDispatcherIdle());
    const std::vector<std::uint8_t> image = ReadBackBuffer();
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);

    const ReferenceNoise reference(1);
    // Layer 2, with 3 octaves and factor 0.5, gives 64 x 1/4 x 0.5 = 16 x 0.5 = 8 lattice cells
    // across the frame.
    const double range[4] = {8, 8, 8, 4}; // 64 x 2^-(octaves - 1) x the range factor
    int over = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            for (int i = 0; i < 4; ++i) {
                // Sampled at pixel centres: x = 0 of 64 with range 8 gives u = 0.0625, x = 63
                // gives 7.9375.
                const double u = (x + 0.5) / width * range[i], v = (y + 0.5) / height * range[i];
                double value = reference.Layer(u, v, params.octaves[i], params.persistence[i], params.offset[i]) * params.noiseScale[i];
                // Clamped and rounded as an 8-bit colour channel stores it.
                value = std::fmin(1.0, std::fmax(0.0, value));
                const int want = static_cast<int>(std::lround(value * 255));
                const int got = image[4 * (y * width + x) + i];
                // Every channel off by more than 2 is counted, but only the first 8 are printed;
                // the total is checked after the loops.
                if (std::abs(got - want) > 2 && over++ < 8)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") layer " << i << ": " << got << " want " << want;
            }
        }
    }
    EXPECT_EQ(over, 0) << "channels further than 2 from the reference";
}

} // namespace
