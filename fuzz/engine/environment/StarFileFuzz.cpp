// Untrusted bytes as a star data file: whatever loads is advanced and released, and
// the heap and the device's objects must be as they were.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/environment/StarField.h"
#include "engine/graphics/GraphicsDevice.h"
#include "fuzz/FuzzTarget.h"
#include "platform/gpu/GpuDevice.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/StarFileWriter.h"

namespace {

// Loads one star field per input on a device shared by the whole run, and measures each input by
// difference: heap bytes and live device objects are noted before the load and compared after the
// field is released and a frame submitted. Between those points an accepted field must fit the
// input's size and keep its phase in range.
fixtures::NullGraphics& StarFuzzDevice() {
    static fixtures::NullGraphics device(16ull << 20);
    return device;
}

} // namespace

// libFuzzer calls this once before the first input, so the static device is built here and not in
// the middle of a measured input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StarFuzzDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fzgl;
    if (size > (1u << 16)) return 0;
    fixtures::NullGraphics& d = StarFuzzDevice();
    IMemoryAllocator* heap = GetSystem()->m_allocator;
    // The system heap is shared and already in use, so the check compares with this figure and not
    // with zero.
    const std::uint64_t before = heap->GetUsedBytes();
    const int liveBefore = d.gpu->LiveObjects();
    CByteArrayInputStream stream;
    stream.Attach(data, 0, size);
    if (CStarField* field = CStarField::Create(&stream, size, nullptr, d.gfx, heap)) {
        // The count is widened to 64 bits before it is multiplied, so a huge count cannot wrap
        // round to a small size and pass.
        if (std::uint64_t{field->GetCount()} * kStarVertexBytes + kStarFileHeaderBytes > size) __builtin_trap();
        field->Advance(0.75f);
        field->Advance(0.75f);
        // Written as a negated range so that a NaN phase traps too, since both comparisons are
        // then false. A phase of exactly 1.0 also traps.
        if (!(field->m_phase >= 0.0f && field->m_phase < 1.0f)) __builtin_trap();
        field->Release();
    }
    // Runs for refused files as well, and before the counts are read.
    d.gfx->SubmitFrame(nullptr);
    if (heap->GetUsedBytes() != before || d.gpu->LiveObjects() != liveBefore) __builtin_trap();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::StarFile file;
    file.stars.resize(3);
    // A unit vector: 0.36 + 0.64 = 1.
    file.stars[1].direction = {0.6f, 0.0f, 0.8f};
    file.stars[2].colour = {255, 180, 120, 255};
    seeds.push_back(fixtures::WriteStarFile(file));
    // Drops both altered stars and leaves only the default one.
    file.stars.resize(1);
    seeds.push_back(fixtures::WriteStarFile(file));
}
