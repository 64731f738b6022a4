#include "game/ui/UIPrimitives.h"
#include "game/ui/TalkYesNoWnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<const CPrim*> g_tornDown;

void RecordTeardown(const CPrim* prim) { g_tornDown.push_back(prim); }

// Written out from the parts: the five entries from the last (each its text, then its
// quads), the list (its last three members, 144 row sprites, two members, 20 head
// sprites), then the six plates.
std::vector<const CPrim*> OperateWindowTeardown(const CUIOperateWnd& w) {
    std::vector<const CPrim*> order;
    for (int e = 4; e >= 0; --e) {
        order.push_back(&w.entries[e].text);
        for (int q = 1; q >= 0; --q) order.push_back(&w.entries[e].quads[q]);
    }
    const CListCtrl& l = w.list;
    for (int i = 2; i >= 0; --i) order.push_back(&l.tailPrims[i]);
    for (int i = 143; i >= 0; --i) order.push_back(&l.rowSprites[i]);
    for (int i = 1; i >= 0; --i) order.push_back(&l.headPrims[i]);
    for (int i = 19; i >= 0; --i) order.push_back(&l.headSprites[i]);
    for (int i = 5; i >= 0; --i) order.push_back(&w.linePlates[i]);
    return order;
}

TEST(UIPrimitivesTest, OperationWindowsTearDownEntriesListThenPlates) {
    auto operate = std::make_unique<CUIOperateWnd>();
    std::vector<const CPrim*> expected = OperateWindowTeardown(*operate);
    ASSERT_EQ(expected.size(), 5u * 3 + 3 + 144 + 2 + 20 + 6);
    g_tornDown.clear();
    CPrim::SetTeardownHook(RecordTeardown);
    operate.reset();
    CPrim::SetTeardownHook(nullptr);
    EXPECT_EQ(g_tornDown, expected);

    // The yes/no window goes down exactly as the operation window it is, also through
    // the window base.
    std::unique_ptr<CUIWindow> yesNo = std::make_unique<CUITalkYesNoWnd>();
    expected = OperateWindowTeardown(static_cast<const CUITalkYesNoWnd&>(*yesNo));
    g_tornDown.clear();
    CPrim::SetTeardownHook(RecordTeardown);
    yesNo.reset();
    CPrim::SetTeardownHook(nullptr);
    EXPECT_EQ(g_tornDown, expected);
    EXPECT_STREQ(CUIOperateWnd().GetTitleText(), "");
}

} // namespace
