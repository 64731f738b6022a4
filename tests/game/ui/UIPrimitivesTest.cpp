#include "game/ui/UIPrimitives.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<const CPrim*> g_tornDown;

void RecordTeardown(const CPrim* prim) { g_tornDown.push_back(prim); }

TEST(UIPrimitivesTest, TheMessageWindowTearsItsPartsDownInReverse) {
    auto window = std::make_unique<CTalkWindowPrims>();
    // The expected order, written out from the parts: the frame (its sprite, the box
    // from its last slice, the name plate from its last sprite, the quads), then the
    // text body (extras, the glyphs from the last of page 1, the clips).
    std::vector<const CPrim*> expected;
    const CTalkBoxFrame& f = window->frame;
    expected.push_back(&f.sprite);
    for (int i = 8; i >= 0; --i) expected.push_back(&f.box[i]);
    for (int i = 89; i >= 0; --i) expected.push_back(&f.namePlate[i]);
    for (int i = 2; i >= 0; --i) expected.push_back(&f.quads[i]);
    const CTalkTextBox& t = window->text;
    for (int i = 1; i >= 0; --i) expected.push_back(&t.extras[i]);
    for (int p = 1; p >= 0; --p)
        for (int g = 1151; g >= 0; --g) expected.push_back(&t.glyphs[p][g]);
    for (int i = 1; i >= 0; --i) expected.push_back(&t.clips[i]);
    ASSERT_EQ(expected.size(), 1u + 9 + 90 + 3 + 2 + 2304 + 2);

    g_tornDown.clear();
    CPrim::SetTeardownHook(RecordTeardown);
    window.reset();
    CPrim::SetTeardownHook(nullptr);
    EXPECT_EQ(g_tornDown, expected);
}

} // namespace
