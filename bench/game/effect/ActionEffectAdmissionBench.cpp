// A battle frame's share of the effect managers: 150 action requests admitted through
// the limits (rate and live categories, nearest-camera distances) and ended again, the
// hold counters run down and the weather walked for both players, beside a peer that
// does only the same distance and counter arithmetic on plain arrays. Both must admit
// the same number of requests.
#include "bench/SideBySide.h"
#include "game/effect/ActionEffectManager.h"
#include "game/effect/WeatherEffectManager.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// Each step sends the same stream of requests, with matching ids, owners and positions, through
// the real manager and through the array model. Neither side is reset between steps, so hold
// counters filled in one frame still narrow admission in later ones. Both sides place all their
// requests before ticking the counters once. The admitted totals are compared after the timed run,
// not frame by frame.
constexpr std::uint32_t kRequests = 150;
// Ids over the rate categories, the live ones and none.
constexpr std::int32_t kIds[] = {1, 2, 742, 743, 744, 746, 1950, 2100, 2350, 124, 310, 2436, 127, 12, 2437};
constexpr std::uint32_t kIdCount = sizeof(kIds) / sizeof(kIds[0]);

// Gives whole distances from 0 to 2599 that wrap within a frame: request 70 lies at 2590, request
// 71 at 27.
float Position(std::uint32_t i) { return static_cast<float>((i * 37u) % 2600u); }

// Owners 8 to 15 count as outside the party, the same split the peer makes when it picks a live
// category.
class CameraAtOrigin final : public Effect::IActionEffectAdmissionWorld {
public:
    float DistanceToNearestCamera(const Vector4& p) const override { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }
    bool IsOwnerOutsideParty(std::int32_t owner) const override { return owner >= 8; }
    bool IsOwnerThinned(std::int32_t) const override { return false; }
    bool GetNodeMatrix(const void*, std::int32_t, Matrix44*) const override { return false; }
};

Vector4 AtOrigin(std::int32_t) { return Vector4{0, 0, 0, 1}; }
bool SecondFollows() { return true; }

// The peer: the same tables as bare arrays, the same per-request arithmetic.
struct PlainLimits {
    // A non-zero cell is a taken place. Rows are 128 wide and the largest capacity is 100, so the
    // scan stays inside its row.
    std::uint8_t counters[10][128] = {};
    std::uint16_t capacity[10] = {64, 64, 64, 32, 64, 64, 32, 8, 100, 64};
    std::uint8_t hold[10] = {60, 60, 60, 60, 20, 20, 60, 60, 10, 20};
    std::uint16_t live[10] = {};
    std::uint16_t maxLive[10] = {30, 20, 50, 10, 30, 64, 64, 64, 64, 64};
    float liveDistance[10] = {2000, 3000, 3000, 2000, 2000, 2000, 2000, 2000, 2000, 2000};
    std::uint8_t weather[2][32] = {};

    bool Admit(std::int32_t rc, std::int32_t lc, float x) {
        const float d = std::sqrt(x * x);
        if (rc >= 0) {
            if (d > 10000.0f) return false;
            // Takes the first free cell; reaching the capacity means the category is full. With
            // capacity 8 and hold 60, eight requests fill category 7 until the 60th tick.
            std::uint32_t i = 0;
            while (i < capacity[rc] && counters[rc][i] != 0) ++i;
            if (i == capacity[rc]) return false;
            counters[rc][i] = hold[rc];
        }
        if (lc >= 0) {
            // This check follows the rate step, so a request refused here keeps the hold cell it
            // took. Position 2072 fails a limit of 2000 but passes 3000.
            if (d > liveDistance[lc] || live[lc] >= maxLive[lc]) return false;
            ++live[lc];
            --live[lc]; // ended at once, as ours
        }
        return true;
    }
    void Tick() {
        // Subtracting the comparison stops a counter at 0; a plain decrement would wrap to 255 and
        // make a free cell look taken.
        for (std::uint32_t c = 0; c < 10; ++c)
            for (std::uint32_t i = 0; i < capacity[c]; ++i) counters[c][i] = static_cast<std::uint8_t>(counters[c][i] - (counters[c][i] != 0));
    }
};

void BM_ActionEffectAdmissionFrame(benchmark::State& state) {
    CameraAtOrigin world;
    auto manager = std::make_unique<Effect::CActionEffectManager>();
    // The manager is handed a pointer to a local, which is declared first and so is destroyed
    // after it.
    manager->SetAdmissionWorld(&world);
    manager->ResetWithDefaultLimits();
    Effect::CWeatherEffectManager weather;
    weather.SetPlayerQueries(&AtOrigin, &SecondFollows);
    auto plain = std::make_unique<PlainLimits>();
    std::int32_t rate[kIdCount], liveOf[kIdCount][2];
    for (std::uint32_t k = 0; k < kIdCount; ++k) {
        // Categories are looked up before the run, so the peer's time holds no lookup.
        rate[k] = Effect::GetActionEffectRateCategory(static_cast<std::uint32_t>(kIds[k]));
        for (int o = 0; o < 2; ++o) liveOf[k][o] = Effect::GetActionEffectLiveCategory(static_cast<std::uint32_t>(kIds[k]), o != 0);
    }
    std::uint64_t oursAdmitted = 0, peerAdmitted = 0;
    benchside::RunPair(
        state, "plain_arrays", kRequests,
        [&] {
            Effect::SActionEffectParam request;
            for (std::uint32_t i = 0; i < kRequests; ++i) {
                request.owner = static_cast<std::int32_t>(i % 16);
                request.placement.m[3][0] = Position(i);
                Effect::EffectHandle* h = manager->Play(kIds[i % kIdCount], request, -1);
                if (h == nullptr) continue;
                ++oursAdmitted;
                // Stopped before the next request, matching the peer, whose live counts are back
                // at 0 after each call.
                manager->Stop(h, true);
            }
            manager->TickRateLimits();
            return weather.Update();
        },
        [&] {
            for (std::uint32_t i = 0; i < kRequests; ++i) {
                const std::uint32_t k = i % kIdCount;
                peerAdmitted += plain->Admit(rate[k], liveOf[k][(i % 16) >= 8 ? 1 : 0], Position(i)) ? 1u : 0u;
            }
            plain->Tick();
            std::uint32_t active = 0;
            for (auto& player : plain->weather)
                for (std::uint8_t a : player) active += a;
            benchmark::DoNotOptimize(active);
            return true;
        });
    if (oursAdmitted != peerAdmitted) state.SkipWithError("the two sides admitted different numbers of requests");
    // The guard avoids dividing by zero when no iteration ran.
    state.counters["admitted_per_frame"] =
        static_cast<double>(oursAdmitted) / static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}
BENCHMARK(BM_ActionEffectAdmissionFrame);

} // namespace
