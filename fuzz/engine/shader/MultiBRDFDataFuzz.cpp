// Untrusted bytes as a multi-BRDF shader file's reflectance table: whatever loads is
// queried row by row and name by name and released; the heap must be as it was.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/shader/MultiBRDFData.h"
#include "fuzz/FuzzTarget.h"
#include "tools/fixtures/BrdfTableWriter.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <cstring>

namespace {

// Shared by all inputs and handed to each table load.
fixtures::NullGraphics& BrdfFuzzDevice() {
    static fixtures::NullGraphics device(16ull << 20);
    return device;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    BrdfFuzzDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fzgl;
    if (size == 0 || size > (1u << 16)) return 0;
    fixtures::NullGraphics& d = BrdfFuzzDevice();
    IMemoryAllocator* heap = GetSystem()->m_allocator;
    const std::uint64_t before = heap->GetUsedBytes();
    // Loads the same bytes twice, with the names flag off and then on. The stream is made anew in
    // each round, so the second load starts at the first byte again; a refused table just moves on
    // to the next round.
    for (bool names : {false, true}) {
        CByteArrayInputStream stream;
        stream.Attach(data, 0, size);
        CMultiBRDFData* table = CMultiBRDFData::CreateFromStream(&stream, size, d.gfx, heap, names);
        if (!table) continue;
        std::uint64_t sum = 0;
        // Includes one row past the end: with 3 rows, i also takes 3. Null names and null rows are
        // skipped.
        for (std::uint32_t i = 0; i <= table->GetRowCount(); ++i) {
            // Only checks that the name is found, not that it is found at row i, as two rows may
            // carry the same name.
            if (const char* name = table->GetName(i)) sum += table->FindRowIndex(name) >= 0;
            sum += table->GetNameLength(i);
            if (const S_BRDF_ROW* row = table->GetRow(i)) sum += row->nameOffset;
        }
        // Gives the sum a use, so the compiler cannot drop the reads that feed it.
        if (sum == 0xFFFFFFFFFFFFull) __builtin_trap();
        table->Release();
    }
    d.gfx->SubmitFrame(nullptr);
    if (heap->GetUsedBytes() != before) __builtin_trap();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::G1tFile file;
    file.textures = {fixtures::G1tPlainTexture(0, 2, 2, 1)};
    fixtures::BrdfTable t;
    // Three rows with three names of different lengths. The second seed keeps the rows but has a
    // single name and a gap of 8 before the texture.
    t.rows.resize(3);
    t.names = {"a", "bb", "ccc"};
    t.texture = fixtures::WriteG1t(file);
    seeds.push_back(fixtures::WriteBrdfTable(t));
    t.names = {"one"};
    t.gapBeforeTexture = 8;
    seeds.push_back(fixtures::WriteBrdfTable(t));
}
