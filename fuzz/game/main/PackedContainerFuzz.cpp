// Input: one byte choosing the layout kind, then the container. Every item the view
// hands out is read in full, and each item is also taken apart as a nested container,
// so any answer pointing outside the input shows up under the sanitizers.
#include "fuzz/FuzzTarget.h"
#include "game/main/PackedContainer.h"
#include "tools/fixtures/PackedContainerWriter.h"

namespace {

volatile std::uint8_t g_sink;

void Touch(const std::uint8_t* p, std::uint64_t n) {
    std::uint8_t sum = 0;
    for (std::uint64_t i = 0; i < n; ++i) sum = static_cast<std::uint8_t>(sum + p[i]);
    g_sink = sum;
}

void Walk(std::uint32_t kind, std::uint8_t* data, std::uint64_t size, int depth) {
    CPackedContainer pc;
    pc.Attach(kind, data, size);
    const std::uint32_t count = pc.GetCount();
    const bool sized = kind % 3 != 1;
    const std::uint32_t probes[] = {count, count + 1, 0x7FFFFFFFu, 0xFFFFFFFFu};
    for (std::uint32_t i : probes) {
        (void)pc.GetItemOffsetWord(i);
        (void)pc.GetItemSize(i);
        (void)pc.GetItem(i);
    }
    for (std::uint32_t i = 0; i < count && i < 64; ++i) {
        std::uint8_t* item = pc.GetItem(i);
        const std::uint32_t itemSize = pc.GetItemSize(i);
        (void)pc.GetItemOffsetWord(i);
        if (!item) continue;
        const std::uint64_t span = sized ? itemSize : static_cast<std::uint64_t>(data + size - item);
        Touch(item, span);
        if (depth == 0) Walk(kind, item, span, 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint32_t kind = data[0] % 8; // 6 and 7 keep the empty view's shape
    Walk(kind, const_cast<std::uint8_t*>(data + 1), size - 1, 0);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    for (int kind = 0; kind < 6; ++kind) {
        fixtures::PackedContainerWriter inner(kind);
        inner.ItemAlignment(4).Add("leaf").Add(fixtures::Bytes(9, 0x41));
        fixtures::PackedContainerWriter outer(kind);
        outer.Add("first").Add(inner).Add(fixtures::Bytes{}).Add(fixtures::Bytes(40, 0xEE));
        OvtFuzzInput seed{static_cast<std::uint8_t>(kind)};
        const fixtures::Bytes bytes = outer.Build();
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        seeds.push_back(seed);
    }
}
