// The default star catalogue read back through the star field: every star loads, the
// directions are unit vectors spread over both halves of the sky, and a seed always
// gives the same bytes.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/environment/StarField.h"
#include "tools/datagen/StarCatalogue.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Copies the four bytes instead of casting the pointer, so the offset needs no alignment. Nothing
// checks the range: the caller keeps at + 4 within the buffer.
float StarFloatAt(const fixtures::Bytes& b, std::size_t at) {
    float v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST(StarCatalogue, LoadsThroughTheStarFieldWithUnitDirectionsOverTheWholeSky) {
    const fixtures::Bytes bytes = datagen::BuildStarCatalogue();
    // 16 bytes, then 2,000 records of 20, make 40,016. It must hold before the loop, which reads
    // up to byte 40,012.
    ASSERT_EQ(bytes.size(), 16u + 2000u * 20u);
    EXPECT_EQ(bytes, datagen::BuildStarCatalogue()) << "the same seed, the same bytes";
    EXPECT_NE(bytes, datagen::BuildStarCatalogue(2000, 7));

    int above = 0;
    float brightest = 0.0f, faintest = 1e9f;
    for (std::size_t i = 0; i < 2000; ++i) {
        const std::size_t at = 16 + 20 * i;
        const float x = StarFloatAt(bytes, at), y = StarFloatAt(bytes, at + 4), z = StarFloatAt(bytes, at + 8);
        // The squared length is enough, since it is 1 exactly when the length is.
        EXPECT_NEAR(x * x + y * y + z * z, 1.0f, 1e-5f) << i;
        above += y > 0.0f;
        const float value = StarFloatAt(bytes, at + 12);
        brightest = std::max(brightest, value);
        faintest = std::min(faintest, value);
    }
    // An even split would put 1,000 stars above; the bounds allow 150 either way.
    EXPECT_GT(above, 850);
    EXPECT_LT(above, 1150);
    EXPECT_GT(brightest, 1.0f) << "a few stars brighter than magnitude 0";
    // Exact equality: at least one star holds 0.02 and none falls below it.
    EXPECT_EQ(faintest, 0.02f);

    fixtures::NullGraphics device(16ull << 20);
    // Declared before the heap that works in it, so it is destroyed after it.
    std::vector<std::uint8_t> memory(1u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    fzgl::CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    fzgl::CStarField* field = fzgl::CStarField::Create(&stream, bytes.size(), nullptr, device.gfx, &heap);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetCount(), 2000u);
    field->Release();
    // Counted after the release, so a block the field kept would show here.
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);
}

} // namespace
