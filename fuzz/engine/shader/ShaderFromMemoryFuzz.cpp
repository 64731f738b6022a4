// Untrusted bytes as a shader library made into a shader from memory: its accessory
// records pick registered kinds (constants, shared blocks, required records), its counts
// size the shader's one block. Whatever is made is applied once and released; the
// system's heap must be as it was.
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/shader/EmissiveMapAccessory.h"
#include "engine/shader/GeneralShader.h"
#include "engine/shader/LightProbeAccessory.h"
#include "engine/shader/MaterialScalerAccessory.h"
#include "engine/shader/PhysicallyBasedShader.h"
#include "engine/shader/ShaderFromMemory.h"
#include "fuzz/FuzzTarget.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

namespace {

// Built once and kept, so its own setup is not charged to an input.
fixtures::NullGraphics& MemoryFuzzDevice() {
    static fixtures::NullGraphics device(32ull << 20);
    return device;
}

// Takes over the caller's reference. Each closing call runs only if its opening call succeeded:
// EndPass after BeginPass, End after Begin. The release comes last in every case where a shader
// was made.
void MemoryFuzzDraw(fzgl::CShader* shader) {
    if (!shader) return;
    if (shader->Begin()) {
        // Pass 0 is tried only when there is at least one pass, as the count comes from the input.
        if (shader->GetPassCount() && shader->BeginPass(0)) {
            shader->Apply();
            shader->ResetPass();
            shader->EndPass();
        }
        shader->End();
    }
    shader->Release();
}

} // namespace

// The three creators are registered once, before the first input, so accessory records can find
// them and any memory they take is outside each input's before-and-after comparison.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryFuzzDevice();
    fzgl::RegisterEmissiveMapCreator();
    fzgl::RegisterMaterialScalerCreator();
    fzgl::RegisterLightProbeCreator();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fzgl;
    // Only the upper bound is checked, so an empty input also goes through both loads.
    if (size > (1u << 16)) return 0;
    fixtures::NullGraphics& d = MemoryFuzzDevice();
    IMemoryAllocator* heap = GetSystem()->m_allocator;
    const std::uint64_t before = heap->GetUsedBytes();
    // The same bytes are made into two shader classes in turn. The first shader is released before
    // the second is created, so each has the heap to itself.
    MemoryFuzzDraw(CreateShaderFromMemory<CStandardShader>(data, size, false, 0, nullptr));
    MemoryFuzzDraw(CreateShaderFromMemory<CPhysicallyBasedStandardShader>(data, size, false, 0, nullptr));
    d.gfx->SubmitFrame(nullptr);
    // Read after the frame is submitted, so memory returned at that point is already counted as
    // free.
    if (heap->GetUsedBytes() != before) __builtin_trap();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::ShaderLibrary lib;
    lib.techniques = {std::array<std::uint32_t, 12>{}};
    lib.programs[0] = {fixtures::Bytes{1, 2, 3}};
    lib.programs[1] = {fixtures::Bytes{4, 5}};
    lib.samplerTables = {{0, {{0x81, 0, 2, 0, "sDetail"}, {26, 0, 3, 3, "sAmb"}}}};
    fixtures::ShaderPass pass;
    pass.programs = {0, 0, -1, -1, -1, -1};
    lib.passes = {pass};
    seeds.push_back(fixtures::WriteShaderLibrary(lib));
    // The seeds build on each other: first no accessories, then these five, then a sixth,
    // NobodyRequired, whose second field is 2 instead of 0.
    lib.accessories = {{"EmiMap", 0, {}}, {"MaterialScaler", 0, {}}, {"Nobody", 0, {}},
                       {"MultiAmbientSpecularMap", 0, {{"Count", 5}, {"Branch", 1}}}, {"LightProbe", 0, {}}};
    seeds.push_back(fixtures::WriteShaderLibrary(lib));
    lib.accessories.push_back({"NobodyRequired", 2, {}});
    seeds.push_back(fixtures::WriteShaderLibrary(lib));
    // Removes just NobodyRequired, so the 7110 seed has the five accessories of the second seed.
    lib.accessories.pop_back();
    lib.version = "7110";
    seeds.push_back(fixtures::WriteShaderLibrary(lib));
}
