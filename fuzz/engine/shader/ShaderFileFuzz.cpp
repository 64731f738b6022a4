// Untrusted bytes as a shader library file. Whatever is accepted is walked the way a
// shader walks it (names, pass records, sampler tables, accessory keys, program
// entries, the nearest-match searches), then released; the heap must be empty again.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryHeap.h"
#include "engine/shader/ShaderFile.h"
#include "fuzz/FuzzTarget.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::uint64_t kShaderFuzzHeap = 8ull << 20;

// A heap of its own, 8 MiB over a static buffer, set up on the first call. Nothing but the shader
// files of this target uses it, which is why the check after each input can ask for zero instead
// of a saved figure.
fzgl::CMemoryAllocator& ShaderFuzzHeap() {
    static std::vector<std::uint8_t> memory(kShaderFuzzHeap);
    static fzgl::CMemoryAllocator heap;
    if (!heap.IsInitialized()) heap.Initialize(memory.data(), memory.size(), 4, 4, 16);
    return heap;
}

// The volatile store in Walk makes the result observable, so the compiler has to keep the reads
// behind it.
volatile std::uint64_t g_sink;

// Adds up something from each part it visits. The total has no meaning; what counts is that
// strings are read to their terminator and indices from the file are followed.
void Walk(const fzgl::CShaderFile& file) {
    using namespace fzgl;
    std::uint64_t sum = std::strlen(file.GetName());
    const std::uint64_t records = file.GetPassRecordCount();
    for (std::uint64_t i = 0; i < records; ++i) {
        const S_SHADER_PASS_RECORD r = file.GetPassRecord(i);
        for (std::uint32_t s = 0; s < kShaderStageCount; ++s) {
            // A negative index marks a stage without a program, as the -1 entries in the seeds do,
            // and must not reach the lookup, where the cast would turn it into a huge number.
            if (r.program[s] >= 0) sum += file.GetProgramEntry(static_cast<E_SHADER_STAGE>(s), static_cast<std::uint32_t>(r.program[s])).size;
        }
        for (std::uint32_t k = 0; k < file.GetSamplerCount(r.samplerTable); ++k)
            sum += std::strlen(file.GetSampler(r.samplerTable, k).name);
    }
    // Five tables, the same number as the bindingTables entries in the seeds.
    for (std::uint32_t b = 0; b < 5; ++b) sum += static_cast<std::uint32_t>(file.FindBindingSlot(b, 0x81));
    for (std::uint32_t a = 0; a < file.GetAccessoryCount(); ++a) {
        const std::uint8_t* record = file.GetAccessoryRecord(a);
        // An accessory without a Type key gives null and is skipped, as with Fog in the seeds.
        if (const std::uint8_t* key = FindParamByNameHash(record, "Type")) sum += ShaderKeyValue(key);
    }
    // Equal to neither technique of the seeds: it differs from the first in three places (1, 6 and
    // 8) and from the second in six, so the search has to weigh them and cannot stop at an exact
    // match.
    const std::uint32_t key[12] = {1, 2, 0, 0, 0, 0, 1, 0, 4, 0, 0, 0};
    const std::int8_t key5[3] = {1, -1, 0};
    sum += static_cast<std::uint32_t>(file.FindTechnique(key, nullptr) + file.FindVariant1(0x10, nullptr) +
                                      file.FindSkinningVariant(key, nullptr) + file.FindColorSourceVariant(key, nullptr) +
                                      file.FindTextureStageVariant(key, nullptr) + file.FindVariant5(key5, nullptr));
    g_sink = sum;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ShaderFuzzHeap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fzgl::CMemoryAllocator& heap = ShaderFuzzHeap();
    fzgl::CByteArrayInputStream stream;
    stream.Attach(data, 0, size);
    fzgl::CShaderFile* file = fzgl::CShaderFile::CreateFromStream(&stream, &heap, &heap);
    // Null is the usual answer to damaged bytes. The heap check below runs in that case too, so a
    // load that fails halfway must also give back what it took.
    if (file) {
        Walk(*file);
        file->Release();
    }
    if (heap.GetUsedBytes() != 0) __builtin_trap();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::ShaderLibrary lib;
    lib.name = "Fuzz";
    // Two passes for each of the two techniques, hence the four records in lib.passes.
    lib.passCount = 2;
    lib.techniques = {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {2, 1, 1, 1, 1, 0, 0, 0, 4, 0, 0, 0}};
    lib.skinning = {{1, 2, 3, 0}};
    lib.variant5 = {0x00010203};
    lib.parameterSetSize = 8;
    // One set of 8 bytes, in step with parameterSetSize.
    lib.parameterSets = {fixtures::Bytes(8, 1)};
    lib.programs[0] = {fixtures::Bytes{1, 2, 3}};
    // The second stage has two programs, so the index 1 used by the middle two pass records is
    // valid.
    lib.programs[1] = {fixtures::Bytes{4}, fixtures::Bytes{5, 6}};
    lib.programs[4] = {fixtures::Bytes{7}};
    lib.programs[5] = {fixtures::Bytes{8}};
    // The second table is empty, and the third pass record points at it, so a sampler count of
    // zero is covered.
    lib.samplerTables = {{1, {{0x81, 0, 0, 0, "sStage0"}, {0x82, 0, 1, 1, "sSpMap"}}}, {}};
    lib.passes = {{{0, 0, -1, -1, 0, 0}, 0}, {{0, 1, -1, -1, -1, -1}, 0}, {{0, 1, -1, -1, -1, -1}, 1}, {{0, 0, -1, -1, -1, -1}, 0}};
    lib.accessories = {{"Rim", 2, {{"Type", 3}, {"Count", 1}}}, {"Fog", 0, {}}};
    lib.embedded = {1, 2, 3, 4};
    lib.initialValues = fixtures::Bytes(24, 0);
    lib.bindingTables = {0, -1, -1, -1, 1};
    // Writes the same library under four version strings. The last one stays set, which is why the
    // version is put back to 3000 below.
    for (const char* version : {"3000", "2000", "1000", "7110"}) {
        lib.version = version;
        seeds.push_back(fixtures::WriteShaderLibrary(lib));
    }
    lib.version = "3000";
    lib.name = std::string(48, 'n');
    seeds.push_back(fixtures::WriteShaderLibrary(lib));
    // Found: a pass table over the header's counts, which the conversion rewrites.
    seeds.push_back(fixtures::ShaderLibraryWithPassTableOverCounts());
    // Found: the largest bone count a file word holds.
    fixtures::ShaderLibrary bones;
    // As 32-bit values these are 2,147,483,647 and 4,294,967,295; the second reads as -1 when
    // taken as signed.
    bones.skinning = {{1, 0x7FFFFFFFu, 0, 0}, {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0}};
    bones.samplerTables = {{}};
    bones.passes.resize(2);
    seeds.push_back(fixtures::WriteShaderLibrary(bones));
}
