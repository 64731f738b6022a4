// The decal file over arbitrary bytes: a file is taken whole or refused, and every decal
// it keeps is listed for a frame within the frame's room.
#include "fuzz/FuzzTarget.h"

#include "game/render/DecalSet.h"
#include "tools/fixtures/DecalFileWriter.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class SeeAll final : public IDecalCulling {
public:
    bool IsSphereCulled(const Vector4&, float) const override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> copy(data, data + size);
    CDecalSet set;
    // The first byte picks the whole file or item 0 alone.
    const bool whole = size > 0 && (data[0] & 1) != 0;
    const bool read = whole ? set.ReadFile(copy.data() + 1, size - 1) : set.ReadRecords(copy.data(), size);
    if (!read && set.GetCount() != 0) std::abort();
    if (set.GetCount() > CDecalSet::kMaxDecals) std::abort();
    auto out = std::make_unique<SDecalGpuRecord[]>(CDecalSet::kMaxDecals);
    const std::uint32_t listed = set.CollectVisible(Vector4{0, 0, 0, 1}, SeeAll(), out.get());
    if (listed > set.GetCount()) std::abort();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::DecalSpec near, far;
    far.centre = {9000.0f, 0.0f, 0.0f};
    far.textureIndices = {-1, 2, -1, 0};
    seeds.push_back(fixtures::DecalRecords({near, far}));
    fixtures::Bytes file{1};
    const fixtures::Bytes whole = fixtures::DecalFile({near}, {fixtures::Bytes(64, 9)});
    file.insert(file.end(), whole.begin(), whole.end());
    seeds.push_back(file);
}
