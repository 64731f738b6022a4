// The input-layout lookup that draws changing declaration or shader make: one shader
// input signature, 64 declarations whose layouts are built, looked up in turn, side by
// side with a hash map from (declaration, slot number) to the same layouts. Every
// answer is checked against the layout built for that declaration.
#include "bench/SideBySide.h"
#include "bench/engine/graphics/GfxBenchDevice.h"
#include "engine/graphics/VertexDeclaration.h"
#include "platform/gpu/ShaderReflection.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace {

using namespace fzgl;

constexpr int kLayoutDeclarations = 64;
// The shader bytes a layout is made against; only a built layout reads them, and the
// null backend keeps them without reading.
constexpr std::uint8_t kLayoutShaderBytes[4] = {1, 2, 3, 4};

struct LayoutKey {
    const CDX11VertexDeclaration* declaration;
    std::uint32_t slot;
    bool operator==(const LayoutKey& other) const { return declaration == other.declaration && slot == other.slot; }
};
struct LayoutKeyHash {
    std::size_t operator()(const LayoutKey& key) const {
        return std::hash<const void*>()(key.declaration) ^ (std::size_t{key.slot} * 0x9E3779B97F4A7C15ull);
    }
};

plat::ShaderReflection LayoutBenchSignature() {
    plat::ShaderReflection reflection;
    const char* names[] = {"POSITION", "NORMAL", "TEXCOORD", "TEXCOORD", "COLOR"};
    const std::uint32_t indices[] = {0, 0, 0, 1, 0};
    for (std::uint32_t i = 0; i < 5; ++i) {
        plat::ShaderSignatureElement e;
        e.semanticName = names[i];
        e.semanticIndex = indices[i];
        e.reg = i;
        e.mask = 0xF;
        e.readWriteMask = 0x7;
        reflection.inputs.push_back(e);
    }
    return reflection;
}

void GetInputLayoutLookup(benchmark::State& state) {
    gfxbench::GfxBenchDevice device;
    if (!device.gfx) {
        state.SkipWithError("no graphics device");
        return;
    }
    CDX11InputLayoutSet* set = device.gfx->AcquireInputLayoutSet(LayoutBenchSignature());
    if (!set) {
        state.SkipWithError("no input-layout set");
        return;
    }
    std::vector<CDX11VertexDeclaration*> declarations;
    std::vector<plat::GpuInputLayout*> expected;
    std::unordered_map<LayoutKey, plat::GpuInputLayout*, LayoutKeyHash> peer;
    const std::uint32_t perSlot[2] = {1, 1};
    for (int d = 0; d < kLayoutDeclarations; ++d) {
        // Distinct declarations: the texture coordinates move with d.
        const auto uvOffset = static_cast<std::int16_t>(24 + 4 * d);
        const S_VERTEX_ELEMENT elements[] = {{0, 0, 2, 0, 0, 0}, {0, 12, 2, 0, 3, 0}, {0, uvOffset, 1, 0, 5, 0},
                                             {1, 0, 13, 0, 10, 0}};
        CDX11VertexDeclaration* declaration = device.gfx->CreateVertexDeclaration(elements, 4);
        plat::GpuInputLayout* layout = declaration ? set->GetInputLayout(declaration, perSlot, kLayoutShaderBytes, sizeof(kLayoutShaderBytes)) : nullptr;
        if (!layout) {
            state.SkipWithError("a layout was not built");
            break;
        }
        declarations.push_back(declaration);
        expected.push_back(layout);
        peer[{declaration, 3}] = layout;
    }
    if (!state.error_occurred()) {
        benchside::TimeSideBySide(
            state, kLayoutDeclarations, "hash_map",
            [&](int i) { return set->GetInputLayout(declarations[i], perSlot, kLayoutShaderBytes, sizeof(kLayoutShaderBytes)) == expected[i]; },
            [&](int i) {
                const auto found = peer.find({declarations[i], 3});
                return found != peer.end() && found->second == expected[i];
            },
            [](int) {});
        state.counters["ours_ns"] = 1e9 / state.counters["ours_per_s"].value;
    }
    // Every answer must have been right: a wrong one is a failed run, not a figure.
    for (int i = 0; i < static_cast<int>(declarations.size()); ++i) {
        if (set->GetInputLayout(declarations[i], perSlot, kLayoutShaderBytes, sizeof(kLayoutShaderBytes)) != expected[i]) {
            state.SkipWithError("a lookup answered another layout");
            break;
        }
    }
    for (CDX11VertexDeclaration* declaration : declarations) ReleaseRefLocked(declaration);
    ReleaseRefLocked(set);
}
BENCHMARK(GetInputLayoutLookup);

} // namespace
