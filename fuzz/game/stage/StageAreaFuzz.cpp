// Input: a stage's area package. It is loaded into the stage's area data (installed
// as the stage's, so the queries read it), then walls, zones and grids are asked from
// points the input's words name, edges and NaN among them, loaded or refused.
#include "engine/core/SafeMemoryAllocator.h"
#include "fuzz/FuzzTarget.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageQueries.h"
#include "tools/fixtures/CofWriter.h"
#include "tools/fixtures/StageAreaWriter.h"

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

volatile std::uint32_t g_stageFuzzSink;

// Built on the first call and kept for the whole process. The memory and the heap are static
// because the area goes on using them after the lambda returns, and the heap must be initialised
// before Setup takes it. Later inputs load into this same object; nothing here rebuilds it between
// them.
CStageAreaData& StageFuzzArea() {
    static CStageAreaData* area = [] {
        static std::vector<std::uint8_t> memory(4u << 20);
        static fzgl::CSafeMemoryAllocator heap;
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        CStageAreaData* made = CreateStageAreaData();
        if (made == nullptr || !made->Setup(&heap)) std::abort();
        SetStageAreaGrids(made->GetGrids());
        return made;
    }();
    return *area;
}

// Copies four bytes, which must be readable at p but need no alignment. Each bit pattern passes
// through unchanged, so the input can name NaN and infinity.
float StageFuzzFloat(const std::uint8_t* p) {
    float value = 0.0f;
    std::memcpy(&value, p, 4);
    return value;
}

// The answers only have to reach the sink; their bits do, whatever their sign or size.
std::uint32_t StageFuzzBits(float value) {
    // Converting a NaN or an out-of-range float to an unsigned integer is undefined in C++, while
    // copying its bits is not.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

void QueryTheStage(const CStageAreaData& area, const std::uint8_t* data, std::size_t size) {
    const float edges[] = {-1.0f, 0.0f, 63999.9f, 64000.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f};
    std::uint32_t words[16] = {};
    for (std::size_t i = 0; i < 16; ++i) {
        // Steps of 31676 bytes, wrapped, spread the words over the package instead of taking them
        // all from its start. The remainder is at most size - 4, so four bytes fit: with 1003
        // bytes, word 1 comes from 31676 % 1000 = 676. Below four bytes the words stay zero.
        const std::size_t at = size > 4 ? (i * 4 * 7919) % (size - 3) : 0;
        if (size >= 4) std::memcpy(&words[i], data + at, 4);
    }
    std::uint32_t sum = 0;
    for (std::uint32_t q = 0; q < 4; ++q) {
        const std::uint32_t* w = &words[q * 4];
        // Bit 2 of the fourth word chooses between a listed edge and the raw words taken as
        // floats: when it is set, w[0] = 8 picks edges[2], 63999.9.
        const Vector4 a = (w[3] & 4) != 0 ? Vector4{edges[w[0] % 6], 0.0f, edges[w[1] % 6], 1.0f}
                                          : Vector4{StageFuzzFloat(reinterpret_cast<const std::uint8_t*>(&w[0])), 0.0f,
                                                    StageFuzzFloat(reinterpret_cast<const std::uint8_t*>(&w[1])), 1.0f};
        // Unlike a, this point is always finite and lies between 0 and 63999 on both ground axes,
        // so each sweep has one ordinary end.
        const Vector4 b = {static_cast<float>(w[2] % 64000), 10.0f, static_cast<float>(w[3] % 64000), 1.0f};
        Vector4 out{}, normal{};
        std::int32_t type = 0, mask = 0, index = -1;
        bool blocked = false;
        sum += area.GetWalls().MoveSphere(a, b, static_cast<float>(w[2] & 255), &out, &normal, &type, &mask,
                                          static_cast<std::int32_t>(w[3] & 31), true, nullptr) ? 1u : 0u;
        sum += area.GetWalls().SweepSphere(b, a, 30.0f, &out, &normal, &index, 24, nullptr) ? 1u : 0u;
        sum += area.GetWalls().RaycastWalls(a, b, &out, &normal, &type, 6, 0.01f) ? 1u : 0u;
        sum += StageCollisionSweepOneWay(a, b, 20.0f, &out, &normal, &blocked, nullptr) ? 1u : 0u;
        sum += static_cast<std::uint32_t>(area.GetAreaKind(a) + area.GetRegion(b) + area.GetValue24(a));
        sum += StageFuzzBits(area.GetBaseHeight(a));
        std::uint32_t regions[4] = {};
        area.CollectRegions(regions, a, b);
        // The cast keeps the low byte of the word as a signed value, so indices from -128 to 127
        // are asked, negative ones included.
        area.GetRegionRecordA(regions, static_cast<std::int8_t>(w[0]));
        sum += regions[0] + (area.TestFlag(a, static_cast<std::int32_t>(w[1] % 10)) ? 1u : 0u);
        // The index runs up to 69999, so it also goes past what 16 bits can hold.
        sum += static_cast<std::uint32_t>(area.GetSoundPoint(w[2] % 70000, &out));
        float segment = 0.0f;
        sum += static_cast<std::uint32_t>(area.GetNearestSoundSegmentPoint(w[1] % 20, b, &out, &segment));
        sum += StageFuzzBits(segment);
        sum += static_cast<std::uint32_t>(GetZoneIndexAt(a) + GetZonePairedArea(b, static_cast<std::int8_t>(w[0])));
        std::int32_t part = -1, order = 0;
        float width = 0, depth = 0;
        sum += static_cast<std::uint32_t>(LocateZonePoint(static_cast<std::int32_t>(w[0] % 40), a, &part, &out, &width, &depth, &order));
        sum += GetZonePoint(static_cast<std::int32_t>(w[1] % 40), w[2] % 40, static_cast<std::int32_t>(w[3] % 4), &out,
                            &width, &depth, &order) ? 1u : 0u;
        sum += StageFuzzBits(GetAreaCellValueInterpolated(a) + GetCeilingHeight(b) + GetGroundHeight(b, &normal, &index));
        sum += IsInsideStage(a) ? 1u : 0u;
    }
    g_stageFuzzSink = sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CStageAreaData& area = StageFuzzArea();
    (void)area.LoadPackage(0, data, size);
    QueryTheStage(area, data, size);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    auto w = std::make_unique<fixtures::StageAreaWriter>();
    w->Size(12, 10);
    fixtures::StageAreaWriter::SCell closed;
    closed.wallCodes = 0x11;
    closed.kindA = 14;
    // The closed block goes down first and the open one over its inside, which leaves a closed
    // border one cell wide. The single split cell comes last so that the open block does not cover
    // it.
    w->Cells(0, 0, 11, 9, closed);
    fixtures::StageAreaWriter::SCell open;
    open.baseHeight = 30000;
    w->Cells(1, 1, 10, 8, open);
    fixtures::StageAreaWriter::SCell half = open;
    half.split = 3;
    half.kindB = 14;
    half.wallCodes = 5;
    w->Cells(4, 4, 4, 4, half);
    w->Edge(6, 3, 6, 5, 2, 16).Edge(2, 6, 3, 6, 7, 8);
    w->SoundPoint(2, 2, 1).SoundPoint(3, 3, 255).SoundSegment(1, 1, 5, 1, 0);
    w->Zone(0, 1, 2, true, 1).ZoneCell(0, 0, 2, 2).ZoneCell(0, 1, 7, 2).ZoneMarker(0, {2500, 0, 1250, 1, 400, 300});
    w->Heights(4, 4, 8, 8, 600).Bit(20, 20, 0).Bit(21, 20, 1);
    fixtures::CofFile occluders;
    // An upright rectangle, 1000 wide and 500 high, with its corners in order around the edge.
    const float q[4][3] = {{1000, 500, 2000}, {1000, 0, 2000}, {2000, 0, 2000}, {2000, 500, 2000}};
    occluders.quads.push_back(fixtures::MakeCofQuad(q[0], q[1], q[2], q[3]));
    w->Occluders(fixtures::WriteCof(occluders));
    seeds.push_back(w->Build());
}
