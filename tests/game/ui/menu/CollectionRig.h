#pragma once
// The collection's lists on the shop rig: a memo table and ally table of the test's
// own, a showcase stand-in that records what the lists ask of it, the pad's sort
// button, and a frame of the running screen for the registered windows. The owner the
// pause screen will be is stood in for by the test itself.
#include "tests/game/ui/menu/ShopRig.h"

#include "game/data/IdExclusion.h"
#include "game/data/MonsterFixData.h"
#include "game/data/QuestFixData.h"
#include "game/ui/menu/CollectionShowcase.h"

#include <utility>
#include <vector>

namespace collectionrig {

// A model showcase the test steers: Begin shows at once (state 1), End leaves it ending
// (state 2) until the test lets it finish, Reset is recorded.
struct FakeShowcase {
    static FakeShowcase*& Current() {
        static FakeShowcase* current = nullptr;
        return current;
    }
    std::int32_t state = 3;
    std::uint32_t mode = 0xFFFFFFFFu;
    bool busy = false;
    bool endsAtOnce = true;
    std::vector<std::pair<std::int32_t, std::int32_t>> begins;
    int ends = 0, resets = 0;

    static constexpr CollectionShowcaseOps kOps = {
        [](std::int32_t kind, std::int32_t id) {
            Current()->begins.emplace_back(kind, id);
            Current()->state = 1;
            Current()->mode = 0;
        },
        [] {
            ++Current()->ends;
            Current()->state = Current()->endsAtOnce ? 3 : 2;
        },
        [] {
            ++Current()->resets;
            Current()->mode = 0xFFFFFFFFu;
        },
        [] { return Current()->busy; },
        [] { return Current()->mode; },
        [] { return Current()->state; },
    };
};

class CollectionRig : public shoprig::ShopRig {
protected:
    static constexpr std::int64_t kSortPad = 77;

    void SetUp() override {
        ShopRig::SetUp();
        FakeShowcase::Current() = &showcase;
        SetCollectionShowcaseOps(&FakeShowcase::kOps);
        ClearIdExclusionFlags();
    }
    void TearDown() override {
        SetCollectionShowcaseOps(nullptr);
        FakeShowcase::Current() = nullptr;
        ClearIdExclusionFlags();
        CAllMonsterMemoFixData::Destroy();
        CAllAllyMonsterData::Destroy();
        ShopRig::TearDown();
    }

    struct Memo {
        std::int16_t monster;
        std::int16_t key;
        std::int16_t more = -1;
    };
    static void PutMemos(std::initializer_list<Memo> memos) {
        CAllMonsterMemoFixData::Destroy();
        CAllMonsterMemoFixData::Create();
        fixtures::Bytes stored;
        for (const Memo& m : memos) {
            CMonsterMemoFixData r;
            r.Reset();
            r.monsterId = m.monster;
            r.word1 = static_cast<std::uint16_t>(m.key);
            r.moreMonsterIds[0] = m.more;
            fixtures::Append(stored, fixtures::WriteRecord(r));
        }
        ASSERT_TRUE(fixtures::ReadInto(*CAllMonsterMemoFixData::GetInstance(), stored));
    }
    static void PutAllies(std::initializer_list<std::int16_t> ids) {
        for (std::int16_t id : ids) {
            CAllyMonsterData r;
            r.Reset();
            r.id = id;
            ASSERT_TRUE(fixtures::PutTableRecord<CAllAllyMonsterData>(r));
        }
    }

    // One frame of the running screen (the rig's one frame order).
    void Frame() { ShopFrame(); }
    void Frames(int n) { ShopFrames(n); }
    void Press(std::uint8_t key) {
        plat::InputKeyEvent(key, true);
        Frame();
        plat::InputKeyEvent(key, false);
        Frame();
    }
    // The pad's sort button (game button bit 20) newly pressed for one frame.
    void PressSort() {
        plat::InputPadAdded(kSortPad);
        plat::PadState down{};
        down.buttons = 0x8000;
        plat::InputPadChanged(kSortPad, down);
        Frame();
        plat::InputPadChanged(kSortPad, plat::PadState{});
        Frame();
    }
    template <class Menu>
    static std::vector<std::int32_t> ListedValues(const Menu& menu) {
        std::vector<std::int32_t> out;
        for (std::uint32_t i = 0; i < menu.list.count; ++i)
            out.push_back(static_cast<const MenuValueRecord*>(menu.list.GetItem(i)->shownData)->value);
        return out;
    }
    template <class Menu>
    void Show(Menu& menu) {
        menu.Open(true, true);
        menu.SetInputFocus(true);
    }

    FakeShowcase showcase;
};

} // namespace collectionrig
