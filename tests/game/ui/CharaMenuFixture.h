#pragma once
// The character menus over a fixture save of the thirteen playable characters, stepped
// by the pad script of the headless pad, with the system sounds they ask for and a
// stand-in showcase whose mode, state and loader the test sets. The pause screen that
// owns these menus in the program is played by the test.
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/data/CharacterFixData.h"
#include "game/data/CharacterIndex.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/SkillFixData.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/menu/CharaShowcase.h"
#include "game/ui/window/MenuValuePool.h"
#include "tests/game/ui/QueryFixture.h"
#include "tests/source/system/PadFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace charatest {

struct ShowcaseCall {
    std::string what;
    std::int32_t a = 0, b = 0, c = 0;
    bool operator==(const ShowcaseCall&) const = default;
};

class FakeCharaShowcase final : public ICharaShowcase {
public:
    std::int32_t GetMode() const override { return mode; }
    std::int32_t GetState() const override { return state; }
    bool IsBusy() const override { return busy; }
    void Begin(std::int32_t m, std::int32_t subKind, std::int32_t id, std::int32_t, std::int32_t) override {
        calls.push_back({"begin", m, subKind, id});
        // It starts only after a reset, as the real one does.
        if (state == -1) {
            mode = m;
            state = 1;
        }
    }
    void End() override {
        calls.push_back({"end"});
        state = endsAtOnce ? 3 : 2;
    }
    void Reset() override {
        calls.push_back({"reset"});
        mode = state = -1;
    }
    void DrawView(float, float, float, float, std::uint32_t) override { ++views; }
    void SetMenuInUse(bool on) override { menuInUse = on; }
    void SetFullUpdate(bool on) override { fullUpdate = on; }
    bool IsLoaderIdle() const override { return loaderIdle; }
    void StepLoader() override { ++loaderSteps; }

    std::int32_t mode = -1, state = -1;
    bool busy = false, endsAtOnce = true, menuInUse = false, fullUpdate = true, loaderIdle = true;
    int loaderSteps = 0, views = 0;
    std::vector<ShowcaseCall> calls;
};

inline std::vector<std::uint32_t>& Sounds() {
    static std::vector<std::uint32_t> s;
    return s;
}

// Character index i is family CharacterIndexToFamilyId(i); every family has weapon 1,
// job row 2 and start level 1. Family 0 (index 0) has the magic tree of AddMagicTree.
class CharaMenuFixture : public PadManagerTest {
protected:
    void SetUp() override {
        PadManagerTest::SetUp();
        Plug(1);
        Sounds().clear();
        SetFixedSoundObserver([](std::uint32_t id) { Sounds().push_back(id); });
        block = std::make_unique<CGameSaveData>();
        SetCurrentGameData(block.get());
        block->equipmentBag.SetUsableCapacity(999);
        querytest::AddFixtureRecord<CAllWeaponFixData>(querytest::Weapon(1, 2, 12, 5)); // attack 101
        for (std::uint32_t i = 0; i < 13; ++i) {
            CFamilyData family;
            family.Reset();
            family.id = static_cast<std::int16_t>(CharacterIndexToFamilyId(i));
            family.jobRow = 2;
            family.weaponIds[0] = 1;
            family.weaponIds[1] = 0xFFFF;
            family.startLevel = 1;
            querytest::AddFixtureRecord<CAllFamilyData>(family);
            block->characters[i].Reset(static_cast<std::uint16_t>(i));
        }
        SetListElementPool(kElements, elements);
        ASSERT_TRUE(CreateMenuValuePool(1024));
        SetCharaShowcase(&showcase);
    }
    void TearDown() override {
        SetCharaShowcase(nullptr);
        CBattle::SetInstance(nullptr);
        CBattleEnv::SetInstance(nullptr);
        DestroyMenuValuePool();
        ClearListElementPool();
        SetCurrentGameData(nullptr);
        for (void (*destroy)() : {&CAllSkillFixData::Destroy, &CAllSkillSystemFixData::Destroy, &CAllSkillLearnFixData::Destroy,
                                  &CAllFamilyData::Destroy, &CAllWeaponFixData::Destroy, &CAllGuardFixData::Destroy,
                                  &CAllGrowFixData::Destroy})
            destroy();
        block.reset();
        SetFixedSoundObserver(nullptr);
        plat::InputPadChanged(1, Pad());
        Step();
        PadManagerTest::TearDown();
    }

    static std::int32_t Family(std::uint32_t index) { return CharacterIndexToFamilyId(index); }
    // Party and roster by character index; every roster member has joined.
    void UseParty(std::vector<std::int32_t> party, std::vector<std::uint32_t> roster) {
        block->party.Reset();
        for (std::uint32_t index : roster) block->characters[index].joined = 1;
        for (std::size_t i = 0; i < party.size(); ++i) block->party.positions[i] = static_cast<std::int8_t>(party[i]);
        for (std::size_t i = 0; i < roster.size(); ++i) block->party.roster[i] = static_cast<std::uint8_t>(roster[i]);
    }
    // Party {0} and a reserve of n (indices 1..n).
    void UseReserve(std::uint32_t n) {
        std::vector<std::uint32_t> roster = {0};
        for (std::uint32_t i = 1; i <= n; ++i) roster.push_back(i);
        UseParty({0}, roster);
    }
    // A battle scene (type 1) whose party positions hold the units in slots 10 + i.
    CArmy& BattleUnit(std::uint32_t partyIndex, std::int32_t familyId, std::uint64_t flags) {
        if (!battle) {
            battle = std::make_unique<CBattle>();
            CBattle::SetInstance(battle.get());
            for (std::uint32_t i = 0; i < 4; ++i) battle->SetPartyUnitSlot(i, CArmy::kNoSlot);
            S_BATTLE_SCENARIO_SETUP setup;
            setup.sceneType = 1;
            env.SetScenarioSetupUnchecked(setup);
            CBattleEnv::SetInstance(&env);
        }
        const std::uint32_t slot = 10 + partyIndex;
        battle->SetPartyUnitSlot(partyIndex, slot);
        CArmy& unit = battle->GetArmy(slot);
        unit.Reset(slot);
        unit.SetKey(CUnitKey::Make(static_cast<std::uint16_t>(familyId), CUnitKey::kFamilyMember, static_cast<std::uint8_t>(partyIndex)));
        unit.SetFlags(flags);
        return unit;
    }
    void UseCampScene() {
        S_BATTLE_SCENARIO_SETUP setup;
        setup.sceneType = 0;
        env.SetScenarioSetupUnchecked(setup);
        CBattleEnv::SetInstance(&env);
    }

    // One frame of the pad: the buttons held (a press on the frame they first show).
    void Hold(std::uint16_t buttons) {
        plat::InputPadChanged(1, Pad(buttons));
        Step();
    }
    // The owner's frame over the driven menu: the pad, the focused menu's input, then
    // its update and that of the page it shows (an open window the pause screen runs).
    virtual CPartWindow* ShownPage() { return nullptr; }
    void Frame(std::uint16_t buttons = 0) {
        Hold(buttons);
        if (driven->HasInputFocus()) driven->UpdateInput();
        driven->Update();
        if (CPartWindow* page = ShownPage()) page->Update();
    }
    // Pressed for one frame and let go in the next.
    void Press(std::uint16_t buttons) {
        Frame(buttons);
        Frame();
    }

    static constexpr std::uint32_t kElements = 4096;
    static inline CListElement elements[kElements];
    std::unique_ptr<CGameSaveData> block;
    std::unique_ptr<CBattle> battle;
    CBattleEnv env;
    FakeCharaShowcase showcase;
    CMenuWindow* driven = nullptr;
};

// The fixture over one menu of type Menu, opened by Open and taken down at the end.
template <class Menu>
class CharaMenuTest : public CharaMenuFixture {
protected:
    void TearDown() override {
        if (menu) menu->Terminate();
        menu.reset();
        CharaMenuFixture::TearDown();
    }
    void Open() {
        menu = std::make_unique<Menu>();
        menu->Initialize();
        menu->Open(true, true);
        driven = menu.get();
    }
    std::unique_ptr<Menu> menu;
};

} // namespace charatest
