// The UI's single instances: a second create keeps the first with its state, and a
// destroy without an instance changes nothing.
#include "game/ui/OPLogoCtrl.h"
#include "game/ui/StaffrollCtrl.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/flow/NameChecker.h"
#include "game/ui/hud/Battle2D.h"
#include "tests/game/ui/QueryFixture.h"

namespace querytest {
namespace {

class UISingletonsTest : public QueryFixture {};

TEST_F(UISingletonsTest, ASecondCreateKeepsTheFirstAndDestroyWithoutOneIsHarmless) {
    // Plain function pointers let one loop run over unrelated classes. The lambdas capture
    // nothing, so they convert to such pointers, and they drop the pointer that most Create
    // functions return.
    struct Singleton {
        const char* name;
        void (*create)();
        void (*destroy)();
        const void* (*get)();
    } singletons[] = {
        {"CUIPlayLog", [] { (void)CUIPlayLog::Create(); }, CUIPlayLog::Destroy,
         []() -> const void* { return CUIPlayLog::Get(); }},
        {"CUIPrimPool", [] { (void)CUIPrimPool::Create(16); }, CUIPrimPool::Destroy,
         []() -> const void* { return CUIPrimPool::Get(); }},
        {"CUIOPLogoCtrl", [] { (void)CUIOPLogoCtrl::Create(); }, CUIOPLogoCtrl::Destroy,
         []() -> const void* { return CUIOPLogoCtrl::Get(); }},
        {"CUIStaffrollCtrl", [] { (void)CUIStaffrollCtrl::Create(); }, CUIStaffrollCtrl::Destroy,
         []() -> const void* { return CUIStaffrollCtrl::Get(); }},
        {"CUINameChecker", [] { (void)CUINameChecker::Create(); }, CUINameChecker::Destroy,
         []() -> const void* { return CUINameChecker::Get(); }},
        {"CBattle2D", CBattle2D::Create, CBattle2D::Destroy, []() -> const void* { return CBattle2D::GetInstance(); }},
    };
    for (const Singleton& s : singletons) {
        // The first call clears an instance that may be left from before; the second is then
        // certain to meet none.
        s.destroy();
        s.destroy();
        EXPECT_EQ(s.get(), nullptr) << s.name;
        s.create();
        const void* first = s.get();
        ASSERT_NE(first, nullptr) << s.name;
        s.create();
        // An equal address does not prove that the object was kept, since a new one could land in
        // the same place. The state checks after the loop settle that.
        EXPECT_EQ(s.get(), first) << s.name;
        // One destroy ends the instance despite two creates: calls are not counted.
        s.destroy();
        EXPECT_EQ(s.get(), nullptr) << s.name;
    }

    // The state it had after the first: the pool keeps its 16 sprites, the log its
    // cursor, the name checker its words.
    CUIPrimPool::Create(16);
    // The capacity of a later request is ignored while a pool exists.
    CUIPrimPool::Create(64);
    EXPECT_EQ(CUIPrimPool::Get()->GetCapacity(), 16u);
    CUIPrimPool::Destroy();
    CUIPlayLog::Create()->menuCursor[3] = 7;
    EXPECT_EQ(CUIPlayLog::Create()->menuCursor[3], 7);
    CUIPlayLog::Destroy();
    // The word is added through one Create and looked up through the next, so a rebuilt checker
    // would have lost it.
    CUINameChecker::Create()->AddWord(CUINameChecker::kExact, "Kept");
    EXPECT_TRUE(CUINameChecker::Create()->IsNameRejected("Kept"));
    CUINameChecker::Destroy();
}

} // namespace
} // namespace querytest
