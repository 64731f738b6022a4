// A Verlet cloth of 1,024 particles (32 x 32, 60 steps a second, 4 iterations, 8 shapes
// on a moving body, no turbulence or angle limits) beside a plain structure-of-arrays
// Verlet loop doing the same work per step: gravity, damping, then four passes over the
// same row, shear and column links in the same order, each followed by a swept test of
// the moved particles against the same spheres and cylinders. Rows: microseconds per
// 1,000 particles per step for both, and the ratio (loop time / ours).
#include "bench/SideBySide.h"
#include "bench/engine/cloth/ClothBenchRig.h"
#include "engine/cloth/ClothObjectSet.h"
#include "engine/cloth/VerletClothObject.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "tools/datagen/CharacterModel.h"
#include "tools/fixtures/ClothSheetWriter.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kSide = 32;
constexpr float kFrame = 1.0f / 60.0f;

fixtures::G1mModel BenchModel() {
    fixtures::G1mModel model = datagen::CharacterModel();
    fixtures::ClothSheet sheet;
    sheet.columns = sheet.rows = kSide;
    sheet.spacingX = sheet.spacingY = 1.5f;
    sheet.origin[0] = -23.0f, sheet.origin[2] = 14.0f;
    sheet.rootBone = datagen::kSashRootJoint;
    sheet.bindingList = 2;
    sheet.collisionGroups = {1};
    fzgl::S_VERLET_CLOTH_SETTINGS settings = fixtures::VerletSheetSettings();
    settings.turbulence = 0.0f;
    settings.azimuthStrength = settings.polarStrength = 0.0f;
    settings.pinFirstLinks = 0;
    settings.iterations = 4;
    model.nunv = fixtures::ClothContainer({fixtures::VerletSheetObject(sheet, settings)});
    // The character's skirt is work the plain loop does not do (its sash, braid and
    // ribbon, which its meshes need, are stopped once the set is made).
    model.nuns.reset();
    const float r[3] = {6, 6, 6}, axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, at[3] = {0, 0, 0};
    for (std::uint32_t bone : {5u, 6u, 7u}) model.collision[1].shapes.push_back(fixtures::ClothCollisionShapeRecord(0, bone, r, axes, at));
    return model;
}

struct SPlainVerlet {
    std::uint32_t N = 0, F = 0;
    float keep = 1.0f, kr = 1.0f, kc = 1.0f, ks = 1.0f;
    std::vector<float> x, y, z, px, py, pz;
    std::vector<std::uint32_t> nextRow, nextColumn, previousRow;
    std::vector<float> restRow, restColumn;
    std::vector<float> sphere;   // centre xyz, radius; moving with the body
    std::vector<float> cylinder; // end a xyz, end b xyz, radius
    float shift = 0.0f;          // the body's motion this step, along z

    void Relax(std::uint32_t p, std::uint32_t q, float rest, float k, bool both) {
        const float dx = x[q] - x[p], dy = y[q] - y[p], dz = z[q] - z[p];
        const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (l < 0.001192093f) {
            x[p] += rest;
            return;
        }
        const float e = (l - rest) / l * k * (both ? 0.5f : 1.0f);
        x[p] += dx * e, y[p] += dy * e, z[p] += dz * e;
        if (both) x[q] -= dx * e, y[q] -= dy * e, z[q] -= dz * e;
    }
    // A swept test: the segment from the previous position to the new one against each
    // shape at its new place, the particle put back on the surface where it entered.
    void Collide() {
        for (std::size_t s = 0; s < sphere.size(); s += 4) {
            const float cz = sphere[s + 2] + shift, r = sphere[s + 3];
            for (std::uint32_t i = F; i < N; ++i) {
                const float dx = x[i] - sphere[s], dy = y[i] - sphere[s + 1], dz = z[i] - cz;
                const float d2 = dx * dx + dy * dy + dz * dz;
                if (d2 >= r * r) continue;
                const float ex = px[i] - sphere[s], ey = py[i] - sphere[s + 1], ez = pz[i] - cz;
                const float k = d2 > 1e-8f ? r / std::sqrt(d2) : 0.0f;
                const float e2 = ex * ex + ey * ey + ez * ez;
                const float kk = e2 > 1e-8f ? r / std::sqrt(e2) : k;
                x[i] = sphere[s] + 0.5f * (dx * k + ex * kk), y[i] = sphere[s + 1] + 0.5f * (dy * k + ey * kk);
                z[i] = cz + 0.5f * (dz * k + ez * kk);
            }
        }
        for (std::size_t s = 0; s < cylinder.size(); s += 7)
            for (std::uint32_t i = F; i < N; ++i) {
                const float ax = cylinder[s + 3] - cylinder[s], ay = cylinder[s + 4] - cylinder[s + 1], az = cylinder[s + 5] - cylinder[s + 2];
                const float qx = x[i] - cylinder[s], qy = y[i] - cylinder[s + 1], qz = z[i] - cylinder[s + 2] - shift;
                const float t = (qx * ax + qy * ay + qz * az) / (ax * ax + ay * ay + az * az);
                if (t < 0.0f || t > 1.0f) continue;
                const float rx = qx - ax * t, ry = qy - ay * t, rz = qz - az * t, r = cylinder[s + 6];
                const float d2 = rx * rx + ry * ry + rz * rz;
                if (d2 < r * r && d2 > 1e-8f) {
                    const float k = r / std::sqrt(d2) - 1.0f;
                    x[i] += rx * k, y[i] += ry * k, z[i] += rz * k;
                }
            }
    }
    void Step(float h) {
        for (std::uint32_t i = F; i < N; ++i) {
            const float dx = x[i] - px[i], dy = y[i] - py[i], dz = z[i] - pz[i];
            px[i] = x[i], py[i] = y[i], pz[i] = z[i];
            x[i] += dx * keep, y[i] += dy * keep - 980.0f * h * h, z[i] += dz * keep;
        }
        for (int pass = 0; pass < 4; ++pass) {
            for (std::uint32_t i = 0; i < N; ++i) {
                const std::uint32_t r = nextRow[i], c = nextColumn[i];
                if (r != fzgl::kClothNoNeighbour) {
                    if (i < F && r >= F) Relax(r, i, restRow[i], kr, false);
                    else if (i >= F && r >= F) Relax(r, i, restRow[i], kr, true);
                    else if (i >= F) Relax(i, r, restRow[i], kr, false);
                }
                if (c == fzgl::kClothNoNeighbour) continue;
                const std::uint32_t d1 = nextRow[c], d0 = previousRow[c];
                if (d1 != fzgl::kClothNoNeighbour) Relax(d1, i, std::sqrt(restRow[c] * restRow[c] + restColumn[i] * restColumn[i]), ks, false);
                if (d0 != fzgl::kClothNoNeighbour) Relax(d0, i, std::sqrt(restRow[d0] * restRow[d0] + restColumn[i] * restColumn[i]), ks, false);
                Relax(c, i, restColumn[i], kc, false);
            }
            Collide();
        }
    }
};

void BM_VerletCloth(benchmark::State& state) {
    SClothBenchSheet<fzgl::CVerletClothObject> sheet;
    if (!sheet.Make(state, BenchModel(), 2, "no Verlet cloth of 8 shapes")) return;
    fzgl::CVerletClothObject* cloth = sheet.cloth;
    for (std::uint32_t kind = 0; kind < fzgl::CClothObjectSet::kKinds; ++kind)
        for (std::uint32_t i = 0; kind != 2 && i < sheet.set->GetCount(kind); ++i) sheet.set->GetObject(kind, i)->SetActive(false);
    const fzgl::S_VERLET_CLOTH_SECTION& s = *cloth->GetSection();
    SPlainVerlet plain;
    plain.N = s.particleCount;
    plain.F = s.fixedCount;
    plain.keep = 1.0f - s.settings.damping;
    plain.kr = s.settings.rowStiffness, plain.kc = s.settings.columnStiffness, plain.ks = s.settings.shearStiffness;
    for (std::uint32_t i = 0; i < plain.N; ++i) {
        const Vector4& p = s.restPositions[i];
        plain.x.push_back(p.x), plain.y.push_back(p.y), plain.z.push_back(p.z);
        plain.nextRow.push_back(s.neighbours[i].nextInRow);
        plain.nextColumn.push_back(s.neighbours[i].nextInColumn);
        plain.previousRow.push_back(s.neighbours[i].previousInRow);
        plain.restRow.push_back(s.neighbours[i].restToNextInRow);
        plain.restColumn.push_back(s.neighbours[i].restToNextInColumn);
    }
    plain.px = plain.x, plain.py = plain.y, plain.pz = plain.z;
    plain.sphere = kClothBenchSpheres;
    plain.cylinder = kClothBenchCylinders;
    benchside::PairTimes times;
    auto ours = [&] { return sheet.Step(); };
    auto peer = [&] {
        plain.shift += 60.0f * kFrame;
        plain.Step(kFrame);
        return std::isfinite(plain.y[plain.N - 1]);
    };
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, ours, peer)) break;
    }
    sheet.Report(state, times, 1.0, "ours_us_per_k_step", "soa_loop_us_per_k_step");
}

BENCHMARK(BM_VerletCloth)->Unit(benchmark::kMillisecond);

} // namespace
