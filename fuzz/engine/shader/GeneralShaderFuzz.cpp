// Untrusted bytes as a general shader's initial-value block inside an otherwise valid
// library: whatever Setup accepts is bound by key and by name, applied in a pass and
// released; the heap must be as it was.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/shader/GeneralShader.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "fuzz/FuzzTarget.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/ShaderInitialValues.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

#include <cstring>

namespace {

// One device for the whole run, built on the first call.
fixtures::NullGraphics& GeneralFuzzDevice() {
    static fixtures::NullGraphics device(16ull << 20);
    return device;
}

// The valid frame around the fuzzed block: one technique with one pass, and one program in each of
// the first two stages. The sampler keys 0x81 and 0x82 and the name sDetail are used again by the
// target and the seeds, so they must be changed in all places.
fixtures::ShaderLibrary FuzzLibrary() {
    fixtures::ShaderLibrary lib;
    lib.techniques = {std::array<std::uint32_t, 12>{}};
    lib.programs[0] = {fixtures::Bytes{1, 2, 3}};
    lib.programs[1] = {fixtures::Bytes{4, 5}};
    lib.samplerTables = {{0, {{0x81, 0, 2, 0, "sDetail"}, {0x82, 0, 5, 1, "sOther"}}}};
    fixtures::ShaderPass pass;
    // Indices into lib.programs for each stage: entry 0 for the first two, and -1 for the four
    // stages that have no program.
    pass.programs = {0, 0, -1, -1, -1, -1};
    lib.passes = {pass};
    return lib;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GeneralFuzzDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fzgl;
    if (size == 0 || size > (1u << 16)) return 0;
    fixtures::NullGraphics& d = GeneralFuzzDevice();
    IMemoryAllocator* heap = GetSystem()->m_allocator;
    const std::uint64_t before = heap->GetUsedBytes();
    fixtures::ShaderLibrary lib = FuzzLibrary();
    // The one part of the library that comes from the input. The writer lays out everything else,
    // so mutations are spent on this block and not on breaking the file header.
    lib.initialValues.assign(data, data + size);
    const fixtures::Bytes bytes = fixtures::WriteShaderLibrary(lib);
    CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    CShaderFile* file = CShaderFile::CreateFromStream(&stream, heap, heap);
    if (!file) return 0;
    S_SHADER_FACTORY_ARGS args;
    args.context = d.gfx;
    args.file = file;
    // A null shader means the block was refused; the file is still released below.
    if (auto* shader = static_cast<CGeneralShader*>(CreateShaderFromFile<CGeneralShader>(args))) {
        S_TEXTURE_BINDING texture;
        // Besides the library's two sampler keys, this tries 0 and 0xFFFFFFFF, which its sampler
        // table does not list.
        for (std::uint32_t key : {0u, 0x81u, 0x82u, 0xFFFFFFFFu}) shader->SetResource(key, &texture, nullptr);
        shader->SetResourceByName("sDetail", static_cast<CDX11Texture*>(nullptr));
        // End is called only when Begin succeeded. The pass count is fetched just to run the call.
        if (shader->Begin()) {
            shader->GetPassCount();
            shader->Apply();
            shader->End();
        }
        CShaderConstantSet* set = shader->m_constantSet;
        // A null set gives no rounds. Each constant is written with the type its own descriptor
        // names, from 16 zero floats. This happens after End, so the pass above was applied with
        // the values from the block.
        for (std::uint32_t i = 0; set && i < set->GetConstantCount(); ++i) {
            const float v[16] = {};
            set->SetValue(i, set->GetDescriptor(i)->type, v);
        }
        // The shader was made from the file, so it goes first and the file after it.
        shader->Release();
    }
    file->Release();
    d.gfx->SubmitFrame(nullptr);
    // The library and its bytes belong to the fixture and live on until return; the engine objects
    // are all released by now, so the allocator must be back at its starting figure.
    if (heap->GetUsedBytes() != before) __builtin_trap();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::InitialValueBlock b;
    // Mixes single constants and arrays: cPair has 2 in its third field and six values, cMatrices
    // has 2 and 32 floats, cIgnored has no values at all.
    b.constants = {{0, 4, 0, "cTint", {1, 2, 3, 4}}, {0x2, 3, 2, "cPair", {1, 2, 3, 4, 5, 6}},
                   {0, 5, 5, "cInts", {1, 2, 3, 4, 5}}, {0, 7, 0, "cMatrix", {1, 2, 3, 4}},
                   {0, 7, 2, "cMatrices", std::vector<float>(32, 1.0f)}, {0x8, 1, 0, "cIgnored", {}}};
    // The first two entries repeat the keys and names of the library's samplers; sNone has key 0
    // and matches neither.
    b.resources = {{0xFFu, 0x81, 0, 0, -1, "sDetail"}, {0x1FFu, 0x82, 0x81, 0, 3, "sOther"}, {0x2u, 0, 0x82, 0x10, -1, "sNone"}};
    for (const char* version : {"4000", "5000"}) {
        b.version = version;
        seeds.push_back(fixtures::WriteInitialValues(b));
    }
    // Leaves a block with resources only, still under version 5000.
    b.constants.clear();
    seeds.push_back(fixtures::WriteInitialValues(b));
}
