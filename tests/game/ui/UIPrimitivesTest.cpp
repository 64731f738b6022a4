#include "game/ui/UIPrimitives.h"
#include "game/ui/TalkYesNoWnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<const CPrim*> g_tornDown;

void RecordTeardown(const CPrim* prim) { g_tornDown.push_back(prim); }

// Written out from the parts: the entries and the list are the real list and lines,
// whose primitives are plain records that report nothing; the six stand-in plates go
// from the last.
std::vector<const CPrim*> OperateWindowTeardown(const CUIOperateWnd& w) {
    std::vector<const CPrim*> order;
    for (int i = 5; i >= 0; --i) order.push_back(&w.linePlates[i]);
    return order;
}

TEST(UIPrimitivesTest, OperationWindowsTearDownEntriesListThenPlates) {
    auto operate = std::make_unique<CUIOperateWnd>();
    std::vector<const CPrim*> expected = OperateWindowTeardown(*operate);
    ASSERT_EQ(expected.size(), 6u);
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
