// A spring cloth of 1,024 particles (32 x 32, 120 sub-steps a second, 8 shapes on the
// body) beside a plain structure-of-arrays loop doing the same work per sub-step: the
// object's own bend and shear springs, gravity and drag, the column chains solved
// directly, and push-outs from the same spheres and cylinders. Rows: microseconds per
// 1,000 particles per sub-step for both, and the ratio (loop time / ours).
#include "bench/SideBySide.h"
#include "bench/engine/cloth/ClothBenchRig.h"
#include "engine/cloth/ClothCollisionShape.h"
#include "engine/cloth/ClothObject.h"
#include "engine/cloth/ClothObjectSet.h"
#include "engine/cloth/ClothTridiagonal.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/ModelRecords.h"
#include "tools/datagen/CharacterModel.h"
#include "tools/fixtures/ClothSheetWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Builds a character wearing a 32 by 32 sheet, lets the engine simulate it, and times that against
// SPlainCloth, which is filled from the engine cloth's own rest positions, springs and link
// lengths. The copying comes after Make has succeeded, as the section and spring arrays belong to
// the cloth it created. In each plain sub-step forces lead to a move, the move is corrected by the
// column solve and the push-outs, and velocity is read back from the result. Sub-step length and
// count both come from the cloth's rate, so the two sides cover the same time.
constexpr std::uint32_t kSide = 32;
constexpr float kFrame = 1.0f / 60.0f;


fixtures::G1mModel BenchModel() {
    fixtures::G1mModel model = datagen::CharacterModel();
    fixtures::ClothSheet sheet;
    sheet.columns = sheet.rows = kSide;
    // SPlainCloth's shear rest length has this 1.5 written into it, so a new spacing has to be
    // changed there too.
    sheet.spacingX = sheet.spacingY = 1.5f;
    sheet.origin[0] = -23.0f, sheet.origin[2] = 14.0f;
    sheet.rootBone = datagen::kSashRootJoint;
    sheet.bindingList = 2;
    sheet.collisionGroups = {1};
    model.nuno = fixtures::ClothContainer({fixtures::ClothSheetObject(sheet)});
    // Three more spheres on the legs: eight shapes in all.
    const float r[3] = {6, 6, 6}, axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, at[3] = {0, 0, 0};
    // These go into collision[1], matching the group the sheet lists above; Make is later asked
    // for a cloth of 8 shapes.
    for (std::uint32_t bone : {5u, 6u, 7u}) model.collision[1].shapes.push_back(fixtures::ClothCollisionShapeRecord(0, bone, r, axes, at));
    return model;
}

// The peer: the same sheet as plain arrays.
struct SPlainCloth {
    // N counts the particles and F the fixed ones, which come first: integration, push-outs and
    // the velocity update run from F to N.
    std::uint32_t N = 0, F = 0;
    std::vector<float> x, y, z, vx, vy, vz, px, py, pz, fx, fy, fz;
    std::vector<fzgl::S_CLOTH_BEND_SPRING> bend;
    std::vector<fzgl::S_CLOTH_SHEAR_SPRING> shear;
    std::vector<float> rest; // column link rest lengths
    std::vector<float> sphere; // centre xyz, radius
    std::vector<float> cylinder; // end a xyz, end b xyz, radius
    std::vector<fzgl::S_CLOTH_TRIDIAGONAL_ROW> rows;

    void SubStep(float h) {
        for (std::uint32_t i = F; i < N; ++i) {
            // Starts each sum afresh with gravity and a drag of 0.6 times velocity. Mass is taken
            // as 1, so these sums act as accelerations.
            fx[i] = -vx[i] * 0.6f, fy[i] = -980.0f - vy[i] * 0.6f, fz[i] = -vz[i] * 0.6f;
        }
        for (const auto& s : bend) {
            const float dx = x[s.first] - x[s.second], dy = y[s.first] - y[s.second], dz = z[s.first] - z[s.second];
            // The small term under the root keeps L at 0.001 or more, so inv stays finite even
            // when both ends coincide.
            const float L = std::sqrt(dx * dx + dy * dy + dz * dz + 1e-6f), inv = 1.0f / L;
            const auto len = [&](std::uint32_t a, std::uint32_t b) {
                const float ex = x[a] - x[b], ey = y[a] - y[b], ez = z[a] - z[b];
                return std::sqrt(ex * ex + ey * ey + ez * ez);
            };
            const float rel = ((vx[s.first] - vx[s.second]) * dx + (vy[s.first] - vy[s.second]) * dy + (vz[s.first] - vz[s.second]) * dz) * inv;
            // The target length is the sum of the two current links through the middle particle,
            // so a straight strip gives no elastic force and a folded one pushes its ends apart.
            // Two links of 1.5 at a right angle have L = 2.12, giving 0.88 times the stiffness.
            // The second term resists the ends' relative speed along the spring.
            const float f = (len(s.middle, s.first) + len(s.middle, s.second) - L) * s.stiffness - rel * s.damping;
            fx[s.first] += dx * inv * f, fy[s.first] += dy * inv * f, fz[s.first] += dz * inv * f;
            fx[s.second] -= dx * inv * f, fy[s.second] -= dy * inv * f, fz[s.second] -= dz * inv * f;
        }
        for (const auto& s : shear) {
            for (int d = 0; d < 2; ++d) {
                // The two passes take the two diagonals of the cell: a to d, then b to c.
                const std::uint32_t a = d ? s.b : s.a, b = d ? s.c : s.d;
                const float dx = x[a] - x[b], dy = y[a] - y[b], dz = z[a] - z[b];
                const float L = std::sqrt(dx * dx + dy * dy + dz * dz + 1e-6f), inv = 1.0f / L;
                // The rest length is twice the coefficient times the 1.5 spacing; a coefficient of
                // 0.7071 gives 2.12, the diagonal of a square cell.
                const float f = (2.0f * s.coefficient[d] * 1.5f - L) * s.stiffness;
                fx[a] += dx * inv * f, fy[a] += dy * inv * f, fz[a] += dz * inv * f;
                fx[b] -= dx * inv * f, fy[b] -= dy * inv * f, fz[b] -= dz * inv * f;
            }
        }
        for (std::uint32_t i = F; i < N; ++i) {
            // The position is kept before the move because the last loop derives velocity from it.
            // Velocity is advanced first and the new value moves the particle: at h = 1/120
            // gravity adds -8.17 to vy and so -0.068 to y.
            px[i] = x[i], py[i] = y[i], pz[i] = z[i];
            vx[i] += fx[i] * h, vy[i] += fy[i] * h, vz[i] += fz[i] * h;
            x[i] += vx[i] * h, y[i] += vy[i] * h, z[i] += vz[i] * h;
        }
        // Each column solved directly for its link lengths.
        for (std::uint32_t c = 0; c < kSide; ++c) {
            float dir[kSide][3];
            for (std::uint32_t k = 0; k + 1 < kSide; ++k) {
                // Particles are stored row by row, so the next one down a column is kSide further
                // on.
                const std::uint32_t a = k * kSide + c, b = a + kSide;
                const float dx = x[b] - x[a], dy = y[b] - y[a], dz = z[b] - z[a];
                // A collapsed link gets a zero direction: it moves nothing and drops out of its
                // neighbours' equations, while its diagonal stays nonzero.
                const float L = std::sqrt(dx * dx + dy * dy + dz * dz), inv = L > 1e-3f ? 1.0f / L : 0.0f;
                dir[k][0] = dx * inv, dir[k][1] = dy * inv, dir[k][2] = dz * inv;
                const float cosPrev = k ? -(dir[k][0] * dir[k - 1][0] + dir[k][1] * dir[k - 1][1] + dir[k][2] * dir[k - 1][2]) : 0.0f;
                // One equation per link, whose unknown is how far to pull its ends together. The
                // diagonal counts the ends that can move, 1 for the top link because its upper
                // particle is held, otherwise 2. Neighbouring links share a particle, hence the
                // cosine terms. For two straight links each 0.1 too long the answers are 0.3 and
                // 0.2: the middle particle moves up 0.3 - 0.2 = 0.1 and the last 0.2, so both
                // links shorten by 0.1.
                rows[k] = {cosPrev, k == 0 ? 1.0f : 2.0f, 0.0f, L - rest[a]};
                // The matrix is symmetric, so the previous row's upper term can be filled in once
                // this link's direction is known; the last row keeps 0.
                if (k) rows[k - 1].upper = cosPrev;
            }
            fzgl::SolveTridiagonal(rows.data(), kSide - 1);
            for (std::uint32_t k = 0; k + 1 < kSide; ++k) {
                const std::uint32_t a = k * kSide + c, b = a + kSide;
                // The solver leaves its answers in rhs.
                const float l = rows[k].rhs;
                if (k) x[a] += dir[k][0] * l, y[a] += dir[k][1] * l, z[a] += dir[k][2] * l;
                x[b] -= dir[k][0] * l, y[b] -= dir[k][1] * l, z[b] -= dir[k][2] * l;
            }
        }
        for (std::size_t s = 0; s < sphere.size(); s += 4)
            for (std::uint32_t i = F; i < N; ++i) {
                const float dx = x[i] - sphere[s], dy = y[i] - sphere[s + 1], dz = z[i] - sphere[s + 2];
                const float d2 = dx * dx + dy * dy + dz * dz, r = sphere[s + 3];
                if (d2 < r * r && d2 > 1e-8f) {
                    const float k = r / std::sqrt(d2);
                    x[i] = sphere[s] + dx * k, y[i] = sphere[s + 1] + dy * k, z[i] = sphere[s + 2] + dz * k;
                }
            }
        for (std::size_t s = 0; s < cylinder.size(); s += 7)
            for (std::uint32_t i = F; i < N; ++i) {
                const float ax = cylinder[s + 3] - cylinder[s], ay = cylinder[s + 4] - cylinder[s + 1], az = cylinder[s + 5] - cylinder[s + 2];
                const float qx = x[i] - cylinder[s], qy = y[i] - cylinder[s + 1], qz = z[i] - cylinder[s + 2];
                const float t = (qx * ax + qy * ay + qz * az) / (ax * ax + ay * ay + az * az);
                // The ends are open: a particle beyond either end plane is left alone.
                if (t < 0.0f || t > 1.0f) continue;
                const float rx = qx - ax * t, ry = qy - ay * t, rz = qz - az * t, r = cylinder[s + 6];
                const float d2 = rx * rx + ry * ry + rz * rz;
                if (d2 < r * r && d2 > 1e-8f) {
                    // Only the radial part grows: at distance 4 from the axis with radius 6, k is
                    // 0.5 and the particle moves out by 2.
                    const float k = r / std::sqrt(d2) - 1.0f;
                    x[i] += rx * k, y[i] += ry * k, z[i] += rz * k;
                }
            }
        const float rate = 1.0f / h;
        // Replaces the integrated velocity with the distance actually covered, so the column solve
        // and push-outs also act on speed; without this a particle stopped by a shape would keep
        // its speed into it.
        for (std::uint32_t i = F; i < N; ++i) vx[i] = (x[i] - px[i]) * rate, vy[i] = (y[i] - py[i]) * rate, vz[i] = (z[i] - pz[i]) * rate;
    }
};

void BM_SpringCloth(benchmark::State& state) {
    SClothBenchSheet<fzgl::CClothObject> sheet;
    if (!sheet.Make(state, BenchModel(), 0, "no spring cloth of 8 shapes")) return;
    fzgl::CClothObject* cloth = sheet.cloth;
    SPlainCloth plain;
    plain.N = cloth->GetParticleCount();
    plain.F = cloth->GetSection()->fixedCount;
    for (auto* v : {&plain.x, &plain.y, &plain.z, &plain.vx, &plain.vy, &plain.vz, &plain.px, &plain.py, &plain.pz,
                    &plain.fx, &plain.fy, &plain.fz, &plain.rest})
        v->assign(plain.N, 0.0f);
    for (std::uint32_t i = 0; i < plain.N; ++i) {
        const Vector4& p = cloth->GetSection()->restPositions[i];
        plain.x[i] = p.x, plain.y[i] = p.y, plain.z[i] = p.z;
        // Indexed by the link's upper particle, as SubStep reads it with rest[a].
        plain.rest[i] = cloth->GetSection()->neighbours[i].restToNextInColumn;
    }
    plain.bend.assign(cloth->GetBendSprings(), cloth->GetBendSprings() + cloth->GetBendCount());
    plain.shear.assign(cloth->GetShearSprings(), cloth->GetShearSprings() + cloth->GetShearCount());
    plain.rows.resize(kSide);
    plain.sphere = kClothBenchSpheres;
    plain.cylinder = kClothBenchCylinders;
    const float h = 1.0f / cloth->GetSubstepRate();
    const double substeps = static_cast<double>(cloth->GetSubstepRate() * kFrame);
    benchside::PairTimes times;
    auto ours = [&] { return sheet.Step(); };
    auto peer = [&] {
        // Adding 0.5 rounds to the nearest count, so a product that falls just under 2 in floating
        // point still gives two sub-steps.
        for (int s = 0; s < static_cast<int>(substeps + 0.5); ++s) plain.SubStep(h);
        return std::isfinite(plain.y[plain.N - 1]);
    };
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, ours, peer)) break;
    }
    // Items: thousands of particles times sub-steps; the rates are per second of them.
    sheet.Report(state, times, substeps, "ours_us_per_k_substep", "soa_loop_us_per_k_substep");
}

BENCHMARK(BM_SpringCloth)->Unit(benchmark::kMillisecond);

} // namespace
