/*
 * Runs the wave tile's simulation and checks the vertex image it leaves behind. Most tests go the
 * same way: make a tile, set the test sea, run a cycle at some time, then read the complete
 * vertices or the tile's own arrays. The image is held against a slow double precision oracle,
 * against its own border and skirt rows, and against images from other worker counts. The rest
 * check when a changed spectrum takes effect, the transform on inputs with known answers, and
 * which sizes creation refuses. The oracle reads the tile's settings and time when it is called,
 * so it has to run before a setter changes them.
 */
#include "engine/environment/WaveSimulationWorker.h"
#include "engine/environment/WaterSurfaceCell.h"
#include "engine/model/Hair.h"
#include "tests/engine/environment/WaterTileFixture.h"

#include <cmath>
#include <complex>
#include <cstring>

namespace {

using watertest::WaterTileTest;

// Position and slopes of one grid point, without the wrapped border or the skirts. The slopes stay
// doubles here, while the tile packs them as half floats, so the comparison has to allow for that
// loss.
struct OracleVertex {
    double x, y, z, slopeX, slopeZ;
};

// The tile's image worked out in double precision the long way: the spectrum from its
// formula over the tile's own Gaussian numbers, each field a direct sum over every wave
// vector, signed by (-1)^(r + c).
std::vector<OracleVertex> OracleImage(const fzgl::CDX11ChoppyWaterTile& tile, double* largestImaginary) {
    const std::uint32_t n = tile.m_nResolutionX, m = tile.m_nResolutionZ;
    const double lx = tile.m_fSizeX, lz = tile.m_fSizeZ, g = tile.m_fGravity, twoPi = 6.283185307179586;
    const double wx = tile.m_vWind.x, wy = tile.m_vWind.y, wz = tile.m_vWind.z;
    // l2 is the square of V^2 / g, the longest wave scale the wind can raise. With no wind it is
    // zero, and the test on v2 below keeps it from being divided by.
    const double v2 = wx * wx + wy * wy + wz * wz, l2 = v2 * v2 / (g * g);
    const double suppress = tile.m_fSmallWavesSupressLength, t = tile.m_fTime;
    const double perRadian = tile.m_fCycleTime / twoPi;
    // Index n / 2 is the zero wave and lower indices are negative waves. With n = 16 and a size of
    // 1000, c = 9 gives 2 pi / 1000, about 0.00628, and c = 0 gives -8 times that.
    auto kxOf = [&](std::uint32_t c) { return (double(c) - n * 0.5) * twoPi / lx; };
    auto kzOf = [&](std::uint32_t r) { return (double(r) - m * 0.5) * twoPi / lz; };
    std::vector<std::complex<double>> h0(n * m);
    for (std::uint32_t r = 0; r < m; ++r)
        for (std::uint32_t c = 0; c < n; ++c) {
            const double kx = kxOf(c), kz = kzOf(r), k2 = kx * kx + kz * kz;
            double a = 0.0;
            // Both zero cases would divide by zero below, so still air and the zero wave get no
            // amplitude at all.
            if (v2 != 0.0 && k2 != 0.0) {
                // This is the squared cosine between wave and wind. Rounding can push it just past
                // 1, hence the clamp, and since it is already squared the exponent below is half
                // the directional dependence.
                const double align = std::fmin((kx * wx + kz * wz) * (kx * wx + kz * wz) / (k2 * v2), 1.0);
                const double p = tile.m_fPhillipsConst * std::exp(-1.0 / (k2 * l2)) / (k2 * k2) *
                                 std::pow(align, tile.m_fDirectionalDependence * 0.5) * std::exp(-k2 * suppress * suppress);
                a = std::sqrt(p) / std::sqrt(2.0);
            }
            h0[r * n + c] = {a * tile.m_gaussianReal[r * n + c], a * tile.m_gaussianImag[r * n + c]};
        }
    std::vector<std::complex<double>> field[5];
    for (auto& f : field) f.assign(n * m, {0.0, 0.0});
    const std::complex<double> i1(0.0, 1.0);
    for (std::uint32_t r = 0; r < m; ++r)
        for (std::uint32_t c = 0; c < n; ++c) {
            const double kx = kxOf(c), kz = kzOf(r), k = std::sqrt(kx * kx + kz * kz);
            // The frequency is cut down to a whole multiple of 2 pi / T so that the sea repeats
            // after T. With T = 20, perRadian is about 3.183: a frequency of 1.0 becomes
            // floor(3.183) / 3.183, about 0.942, which is three turns per cycle.
            const double omega = std::floor(std::sqrt(k * g) * perRadian) / perRadian;
            // The entry for the opposite wave vector. With m = 16, row 3 is wave -5 and its
            // mirror, row 13, is wave +5. Row 0 is wave -8, whose opposite +8 aliases onto the
            // same row, so it maps to itself; columns go the same way.
            const std::complex<double> mirror = h0[(r ? m - r : 0) * n + (c ? n - c : 0)];
            // Adding the conjugate of the mirrored amplitude makes h(-k) the conjugate of h(k),
            // which is what lets the summed height come out real.
            const std::complex<double> h = h0[r * n + c] * std::exp(i1 * omega * t) + std::conj(mirror) * std::exp(-i1 * omega * t);
            const std::uint32_t e = r * n + c;
            field[0][e] = h;
            field[1][e] = i1 * kx * h;
            field[2][e] = i1 * kz * h;
            // The zero wave has no direction. Dividing by its length would give a NaN, and as each
            // output point sums over the whole spectrum, that one entry would spoil the entire
            // image.
            field[3][e] = k == 0.0 ? 0.0 : -i1 * (kx / k) * h;
            field[4][e] = k == 0.0 ? 0.0 : -i1 * (kz / k) * h;
        }
    *largestImaginary = 0.0;
    std::vector<OracleVertex> out(n * m);
    for (std::uint32_t r = 0; r < m; ++r)
        for (std::uint32_t c = 0; c < n; ++c) {
            std::complex<double> sum[5];
            for (std::uint32_t kr = 0; kr < m; ++kr)
                for (std::uint32_t kc = 0; kc < n; ++kc) {
                    // The sum counts waves from 0 although the spectrum starts at -N / 2. That
                    // shift is a factor of (-1)^(r + c) on the result, put back by sign below.
                    const double angle = -twoPi * (double(kr * r) / m + double(kc * c) / n);
                    const std::complex<double> w(std::cos(angle), std::sin(angle));
                    for (int f = 0; f < 5; ++f) sum[f] += field[f][kr * n + kc] * w;
                }
            const double sign = ((r + c) & 1u) ? -1.0 : 1.0;
            // Only the height is Hermitian: i k h is not at the k = -N / 2 line, whose partner aliases onto itself.
            *largestImaginary = std::fmax(*largestImaginary, std::fabs(sum[0].imag()));
            const double lambda = tile.m_fChoppyFactor;
            // The undisplaced grid is centred on the origin: 16 columns over 1000 units stand 62.5
            // apart, from -500 to 437.5. The choppy displacement is then added to x and z, scaled
            // by lambda.
            out[r * n + c] = OracleVertex{c * (lx / n) - lx * 0.5 + sign * lambda * sum[3].real(), sign * sum[0].real(),
                                          r * (lz / m) - lz * 0.5 + sign * lambda * sum[4].real(), sign * sum[1].real(),
                                          sign * sum[2].real()};
        }
    return out;
}

TEST_F(WaterTileTest, ImageMatchesTheDirectSpectrumAndTransform) {
    // The direct sum costs (n * m)^2 terms, about a million at 32 x 32, so larger sizes soon
    // become slow.
    for (std::uint32_t size : {16u, 32u}) {
        SCOPED_TRACE(size);
        fzgl::CDX11ChoppyWaterTile* tile = MakeTile(size, size, 2);
        ASSERT_NE(tile, nullptr);
        SetTestSea(tile);
        RunCycle(tile, 3.7f);
        double imaginary = 0.0;
        const std::vector<OracleVertex> oracle = OracleImage(*tile, &imaginary);
        double largest = 0.0, largestSlope = 0.0;
        for (const OracleVertex& v : oracle) {
            largest = std::fmax(largest, std::fabs(v.y));
            largestSlope = std::fmax(largestSlope, std::fmax(std::fabs(v.slopeX), std::fabs(v.slopeZ)));
        }
        // The tolerances below scale with the largest height, so a sea that came out flat has to
        // be turned away first.
        ASSERT_GT(largest, 1.0);
        // A Hermitian spectrum gives real fields: the mirror is right.
        EXPECT_LT(imaginary, 1e-6 * largest);
        const double tolerance = 1e-4 * largest;
        const fzgl::S_WATER_VERTEX* image = tile->GetCompleteVertices();
        // A row holds a left skirt, n surface columns, the wrapped column and a right skirt. For
        // size 16 the stride is 19 and surface point (0, 0) is vertex 20.
        const std::uint32_t stride = size + 3;
        for (std::uint32_t r = 0; r < size; ++r)
            for (std::uint32_t c = 0; c < size; ++c) {
                const fzgl::S_WATER_VERTEX& v = image[(r + 1) * stride + c + 1];
                const OracleVertex& o = oracle[r * size + c];
                ASSERT_NEAR(v.y, o.y, tolerance) << r << "," << c;
                ASSERT_NEAR(v.x, o.x, tolerance) << r << "," << c;
                ASSERT_NEAR(v.z, o.z, tolerance) << r << "," << c;
                // Half floats keep 10 mantissa bits, cut rather than rounded.
                ASSERT_NEAR(fzgl::DecodeWaterHalf(v.slopeX), o.slopeX, std::fabs(o.slopeX) / 512 + 1e-4 * largestSlope);
                // Cutting to 10 bits loses less than 1/1024 of the value, and 1/512 allows twice
                // that. The second term covers slopes near zero, where a relative bound alone
                // would be too tight.
                ASSERT_NEAR(fzgl::DecodeWaterHalf(v.slopeZ), o.slopeZ, std::fabs(o.slopeZ) / 512 + 1e-4 * largestSlope);
                // Compared bit for bit with the tile's own fields, so rounding instead of cutting,
                // or swapped slope fields, would show even inside the tolerance above.
                ASSERT_EQ(v.slopeX, fzgl::FloatToHalf(tile->m_fieldReal[1][r * size + c]));
                ASSERT_EQ(v.slopeZ, fzgl::FloatToHalf(tile->m_fieldReal[2][r * size + c]));
            }
    }
}

TEST_F(WaterTileTest, BorderRowsWrapAndSkirtsHangTenBelow) {
    constexpr std::uint32_t n = 16, m = 16, stride = n + 3;
    fzgl::CDX11ChoppyWaterTile* tile = MakeTile(n, m, 4);
    ASSERT_NE(tile, nullptr);
    SetTestSea(tile);
    RunCycle(tile, 1.25f);
    const fzgl::S_WATER_VERTEX* image = tile->GetCompleteVertices();
    auto at = [&](std::uint32_t row, std::uint32_t column) { return image[row * stride + column]; };
    for (std::uint32_t row = 1; row <= m; ++row) {
        // Column n + 1 repeats the first surface column one tile size further on, so that
        // neighbouring tiles meet without a gap. Height and slope must therefore be equal exactly,
        // not nearly.
        const fzgl::S_WATER_VERTEX first = at(row, 1), wrap = at(row, n + 1);
        EXPECT_FLOAT_EQ(wrap.x, first.x + 1000.0f);
        EXPECT_EQ(wrap.y, first.y);
        EXPECT_EQ(wrap.z, first.z);
        EXPECT_EQ(wrap.slopeX, first.slopeX);
        EXPECT_EQ(at(row, 0).y, first.y - 10.0f);
        EXPECT_EQ(at(row, 0).z, first.z);
        EXPECT_EQ(at(row, n + 2).y, wrap.y - 10.0f);
        EXPECT_EQ(at(row, n + 2).x, wrap.x);
    }
    // The wrapped row copies row 1 over its full width, skirts included, so this loop starts at
    // column 0.
    for (std::uint32_t column = 0; column < stride; ++column) {
        EXPECT_FLOAT_EQ(at(m + 1, column).z, at(1, column).z + 1000.0f);
        EXPECT_EQ(at(m + 1, column).y, at(1, column).y);
        EXPECT_EQ(at(m + 1, column).x, at(1, column).x);
        // The skirt rows take the surface row's own vertices at the ends, not its skirts.
        const std::uint32_t from = column == 0 ? 1 : column == n + 2 ? n + 1 : column;
        // At the corners, columns 0 and 18 read surface columns 1 and 17. Reading the skirt column
        // instead would hang the corner 20 below the surface rather than 10.
        EXPECT_EQ(at(0, column).y, at(1, from).y - 10.0f);
        EXPECT_EQ(at(0, column).x, at(1, from).x);
        EXPECT_EQ(at(m + 2, column).y, at(m + 1, from).y - 10.0f);
    }
}

TEST_F(WaterTileTest, ZeroWindGivesAFlatGridWithSkirtsBelow) {
    // Different counts along x and z give spacings of 800 / 16 = 50 and 800 / 8 = 100, so mixing
    // up the two axes changes the expected positions.
    constexpr std::uint32_t n = 16, m = 8, stride = n + 3;
    fzgl::CDX11ChoppyWaterTile* tile = MakeTile(n, m, 2, 1, 0, 800.0f);
    ASSERT_NE(tile, nullptr);
    SetTestSea(tile);
    tile->SetWind(Vector4{0.0f, 0.0f, 0.0f, 0.0f});
    RunCycle(tile, 2.0f);
    const fzgl::S_WATER_VERTEX* image = tile->GetCompleteVertices();
    for (std::uint32_t row = 0; row < m + 3; ++row)
        for (std::uint32_t column = 0; column < stride; ++column) {
            const fzgl::S_WATER_VERTEX& v = image[row * stride + column];
            const bool skirt = row == 0 || row == m + 2 || column == 0 || column == n + 2;
            // A skirt vertex stands straight under the edge it hangs from: columns 0 and 1 share
            // grid index 0, and columns 17 and 18 share index 16.
            const std::uint32_t i = column == 0 ? 0 : column == n + 2 ? n : column - 1;
            const std::uint32_t j = row == 0 ? 0 : row == m + 2 ? m : row - 1;
            EXPECT_EQ(v.y, skirt ? -10.0f : 0.0f) << row << "," << column;
            EXPECT_FLOAT_EQ(v.x, i * 50.0f - 400.0f);
            EXPECT_FLOAT_EQ(v.z, j * 100.0f - 400.0f);
            // The mask drops the sign bit, since a slope of minus zero is as flat as plus zero.
            EXPECT_EQ(v.slopeX & 0x7FFFu, 0u);
        }
    // The complete image is the one that is not current, and so are its bounds. Their lowest y is
    // 0 although the skirts reach -10, so skirts must stay out of the box.
    const fzgl::S_WATER_BOUNDS& b = tile->m_bounds[tile->m_currentBuffer ^ 1u];
    EXPECT_EQ(b.maximum.y, 0.0f);
    EXPECT_EQ(b.minimum.y, 0.0f);
    EXPECT_FLOAT_EQ(b.maximum.x, 400.0f);
    EXPECT_FLOAT_EQ(b.maximum.z, 400.0f);
    EXPECT_FLOAT_EQ(b.minimum.x, -400.0f);
    EXPECT_FLOAT_EQ(b.minimum.z, -400.0f);
    // The height comes back in y. Starting it at 5 shows that GetHeight really wrote the zero.
    Vector4 p{123.0f, 5.0f, -77.0f, 0.0f};
    tile->GetHeight(&p);
    EXPECT_EQ(p.y, 0.0f);
    // The patch's box carried to where an instance of it stands, its size kept.
    fzgl::S_WATER_BOUNDS moved = b;
    fzgl::CDX11ChoppyWaterTile::MoveBounds(&moved, Vector4{1000.0f, 50.0f, -2000.0f, 0.0f});
    EXPECT_FLOAT_EQ(moved.maximum.x, 1400.0f);
    EXPECT_FLOAT_EQ(moved.minimum.x, 600.0f);
    EXPECT_FLOAT_EQ(moved.maximum.y, 50.0f);
    EXPECT_FLOAT_EQ(moved.minimum.z, -2400.0f);
}

TEST_F(WaterTileTest, ImageIsAPureFunctionOfTimeAndOfNothingElse) {
    std::vector<fzgl::S_WATER_VERTEX> byWorkers[3];
    const std::uint32_t workerCounts[3] = {1, 2, 4};
    for (int k = 0; k < 3; ++k) {
        fzgl::CDX11ChoppyWaterTile* tile = MakeTile(32, 16, workerCounts[k]);
        ASSERT_NE(tile, nullptr);
        SetTestSea(tile);
        RunCycle(tile, 4.5f);
        // A copy is needed because the later cycles write into the tile's buffers again.
        byWorkers[k] = CompleteImage(tile);
        if (k != 0) continue;
        // The same t twice: identical; t + T: equal up to the rounding of the phase.
        RunCycle(tile, 4.5f);
        RunCycle(tile, 4.5f);
        const std::vector<fzgl::S_WATER_VERTEX> again = CompleteImage(tile);
        EXPECT_EQ(std::memcmp(again.data(), byWorkers[0].data(), again.size() * sizeof(again[0])), 0);
        // The frequencies are whole multiples of 2 pi / 20, so 20 units later the waves are back
        // in place. The larger time rounds differently, so this comparison has a tolerance where
        // the one above is by bytes.
        RunCycle(tile, 4.5f + 20.0f);
        const std::vector<fzgl::S_WATER_VERTEX> later = CompleteImage(tile);
        float largest = 0.0f;
        for (const auto& v : again) largest = std::fmax(largest, std::fabs(v.y));
        ASSERT_GT(largest, 1.0f);
        for (std::size_t i = 0; i < later.size(); ++i) ASSERT_NEAR(later[i].y, again[i].y, 1e-3f * largest) << i;
    }
    // Equal bytes are demanded, so the split into workers may not change the order in which
    // floating-point values are combined.
    for (int k = 1; k < 3; ++k)
        EXPECT_EQ(std::memcmp(byWorkers[k].data(), byWorkers[0].data(), byWorkers[0].size() * sizeof(byWorkers[0][0])), 0)
            << workerCounts[k] << " workers";
}

TEST_F(WaterTileTest, ASpectrumChangeWaitsForTheImageItWasMarkedFor) {
    fzgl::CDX11ChoppyWaterTile* tile = MakeTile(16, 16, 2);
    ASSERT_NE(tile, nullptr);
    SetTestSea(tile);
    RunCycle(tile, 1.0f);
    // One cycle for each of the two images, which clears both dirty flags.
    RunCycle(tile, 1.0f);
    ASSERT_EQ(tile->m_spectrumDirty[0] | tile->m_spectrumDirty[1], 0);
    // A flag left clear skips the spectrum: a planted value survives the cycle.
    const std::uint32_t cell = 3 * 16 + 5;
    tile->m_height0Real[cell] = 12345.0f;
    RunCycle(tile, 1.0f);
    EXPECT_EQ(tile->m_height0Real[cell], 12345.0f);
    const std::uint32_t current = tile->m_currentBuffer;
    // From here the change is due only in the other image: the first cycle below finishes the
    // current one with the old spectrum, and the swap at its end brings the marked image up for
    // the second.
    tile->SetGravity(900.0f);
    EXPECT_EQ(tile->m_spectrumDirty[current], 0);
    EXPECT_EQ(tile->m_spectrumDirty[current ^ 1u], 1);
    RunCycle(tile, 1.0f);
    EXPECT_EQ(tile->m_height0Real[cell], 12345.0f) << "the image being computed keeps its spectrum";
    RunCycle(tile, 1.0f);
    EXPECT_NE(tile->m_height0Real[cell], 12345.0f) << "the next image takes the new one";
}

TEST_F(WaterTileTest, TransformOfASingleWaveIsItsSpike) {
    // One unit wave e^(2 pi i 3 j / 16) along a row transforms to 16 at bin 3 and 0
    // elsewhere; a unit spike at 0 to all ones.
    fzgl::CDX11ChoppyWaterTile* tile = MakeTile(16, 8, 1);
    ASSERT_NE(tile, nullptr);
    tile->WaitAndSwapBuffers();
    float re[16], im[16];
    for (int j = 0; j < 16; ++j) {
        re[j] = static_cast<float>(std::cos(6.283185307179586 * 3 * j / 16));
        im[j] = static_cast<float>(std::sin(6.283185307179586 * 3 * j / 16));
    }
    // The arguments after the arrays are the length, its base-two logarithm and the spacing
    // between elements. The result is not scaled, hence 16 and not 1, and with the opposite
    // exponent sign the spike would land in bin 13.
    fzgl::TransformInPlace(*tile, re, im, 16, 4, 1);
    for (int k = 0; k < 16; ++k) {
        EXPECT_NEAR(re[k], k == 3 ? 16.0f : 0.0f, 1e-4f) << k;
        EXPECT_NEAR(im[k], 0.0f, 1e-4f) << k;
    }
    // A column of the length-8 table, spaced 16 apart.
    float column[2][8 * 16] = {};
    column[0][0] = 1.0f;
    fzgl::TransformInPlace(*tile, column[0], column[1], 8, 3, 16);
    for (int k = 0; k < 8; ++k) {
        EXPECT_FLOAT_EQ(column[0][k * 16], 1.0f);
        EXPECT_FLOAT_EQ(column[1][k * 16], 0.0f);
    }
    // Columns side by side give each column exactly what it gets alone.
    float one[2][8 * 16], block[2][8 * 16];
    // Both arrays start from the same values. Columns 2 to 4 are then transformed singly in one
    // and together in the other, and comparing the whole arrays also catches a write into a
    // neighbouring column.
    for (int i = 0; i < 8 * 16; ++i) {
        one[0][i] = block[0][i] = std::sin(0.7f * i);
        one[1][i] = block[1][i] = std::cos(1.3f * i);
    }
    for (int c = 2; c < 5; ++c) fzgl::TransformInPlace(*tile, one[0] + c, one[1] + c, 8, 3, 16);
    fzgl::TransformColumnsInPlace(*tile, block[0] + 2, block[1] + 2, 8, 16, 3);
    EXPECT_EQ(std::memcmp(one, block, sizeof one), 0);
}

TEST_F(WaterTileTest, CreateRefusesWhatTheWorkersCannotCover) {
    struct Case {
        std::uint32_t n, m, workers, lodCount;
        float cycleTime;
    };
    // Each row breaks the one rule named beside it and keeps the others, so a refusal points at
    // that rule.
    const Case refused[] = {
        {12, 16, 1, 1, 20.0f}, // not a power of two
        {16, 16, 0, 1, 20.0f}, // no worker
        {16, 4, 8, 1, 20.0f},  // rows not a multiple of W
        {16, 8, 1, 5, 20.0f},  // a level coarser than M divides
        {16, 16, 1, 0, 20.0f}, // no level
        {16, 16, 1, 1, 0.0f},  // no cycle
    };
    for (const Case& c : refused) EXPECT_EQ(MakeTile(c.n, c.m, c.workers, c.lodCount, 0, 1000.0f, c.cycleTime), nullptr) << c.n << "x" << c.m;
    // The accepted case sits on the limits: 8 rows for 8 workers, and four levels whose coarsest
    // step, 2^3 = 8, just divides M.
    EXPECT_NE(MakeTile(16, 8, 8, 4, 1), nullptr);
    std::uint32_t indices[4] = {};
    const fzgl::OceanSimulationOptions options{3, 1, 0};
    EXPECT_EQ(fzgl::CDX11ChoppyWaterTile::Create(nullptr, indices, 16, 16, 1000, 1000, 20, 1, 0, 4, options), nullptr)
        << "an index count that is not the strips' own";
    // Strips past 32-bit offsets are counted as too many, never wrapped round.
    EXPECT_EQ(fzgl::CountAllPatchIndices(4096, 4096, 12, 11, false), fzgl::kWaterTooManyIndices);
    // The count passed here is the very value the strip counter returns for this size, so
    // comparing the two would find them equal. Create has to refuse the marker itself.
    EXPECT_EQ(fzgl::CDX11ChoppyWaterTile::Create(nullptr, indices, 4096, 4096, 1000, 1000, 20, 12, 11,
                                                 fzgl::kWaterTooManyIndices, options),
              nullptr);
}

} // namespace
