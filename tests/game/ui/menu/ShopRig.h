#pragma once
// The rig every counter test runs on: the camp screen headless with its shop, message
// window and yes/no window; the pad fed by a script through the headless keyboard;
// the fake clock at a chosen frame step (1, 2 or 3); and a save block made by the
// fixtures' builder. A counter that writes the block is checked after each step: the
// block stays valid and survives its stored image; a refused step leaves it byte for
// byte as it was.
#include "tests/game/ui/camp/CampFixture.h"

#include "game/data/CharacterFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/main/BackReadScheduler.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/TalkTextBox.h"
#include "game/ui/camp/CampShop.h"
#include "game/ui/menu/ShopKeeper.h"
#include "game/ui/menu/ShopModuleBase.h"
#include "tools/fixtures/SaveDataBuilder.h"
#include "tools/fixtures/StoredRecords.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <vector>

namespace shoprig {

// Keys of the headless keyboard the default map binds.
enum Key : std::uint8_t {
    kUp = 200,
    kDown = 208,
    kLeft = 203,
    kRight = 205,
    kDecide = 28,
    kCancel = 14,
    kNoKey = 0,
};

// One line of a pad script: a key held for some frames (kNoKey: nothing pressed).
struct PadStep {
    std::uint8_t key = kNoKey;
    int frames = 1;
};

// A keeper that records what the counters ask of it. It also answers the talk window's
// speaker question for its own character, so a message it speaks carries its unit and
// the face asked for into the text box.
class FakeKeeper final : public IShopKeeper, public ITalkSpeakers {
public:
    std::int32_t GetSpeaker() const override { return speaker; }
    std::uint32_t GetUnit() const override { return unit; }
    void RemoveShopNotice() override { ++noticesRemoved; }
    void PlayMotion(std::int32_t motion) override { lastMotion = motion; }

    bool IsNonCombatScene() const override { return true; }
    bool GetSpeakerUnit(std::int32_t speakerId, std::uint32_t* out) const override {
        if (speakerId != speaker || unit >= kNoUnit) return false;
        *out = unit;
        return true;
    }
    bool GetTalkActor(std::uint32_t, std::int32_t*) const override { return false; }
    void SetActorActionOption(std::int32_t, std::int32_t) override {}

    std::int32_t speaker = 39;
    std::uint32_t unit = 7;
    int noticesRemoved = 0;
    std::int32_t lastMotion = -1;
};

class ShopRig : public camptest::CampFixture {
protected:
    void SetUp() override {
        camptest::CampFixture::SetUp();
        UseSave(fixtures::SaveDataBuilder());
    }
    void TearDown() override {
        if (GetShopKeeper() == &keeper) SetShopKeeper(nullptr);
        if (GetTalkSpeakers() == &keeper) SetTalkSpeakers(nullptr);
        for (std::uint8_t key : {kUp, kDown, kLeft, kRight, kDecide, kCancel}) plat::InputKeyEvent(key, false);
        SetFrameStep(1);
        camptest::CampFixture::TearDown();
    }

    // The builder's block becomes the current game data (a chain of the builder's
    // steps on a temporary hands back an lvalue, hence both forms).
    void UseSave(fixtures::SaveDataBuilder& builder) {
        SetCurrentGameData(nullptr);
        save = builder.Build();
        SetCurrentGameData(save.get());
    }
    void UseSave(fixtures::SaveDataBuilder&& builder) { UseSave(builder); }
    CGameSaveData& Block() { return *save; }
    fixtures::Bytes Snapshot() const { return fixtures::SaveImage(*save); }

    CUICampShop& Shop() { return camp->GetShop(); }
    CTalkWindow& Message() { return camp->GetMessageWindow(); }
    CUITalkYesNoWnd& YesNo() { return camp->GetYesNoWindow(); }
    CUIShopModuleBase* Current() { return Shop().GetCurrentModule(); }

    // The fake keeper stands in for the camp shop's own until the test ends.
    FakeKeeper& UseFakeKeeper(std::int32_t speaker) {
        keeper.speaker = speaker;
        SetShopKeeper(&keeper);
        SetTalkSpeakers(&keeper);
        return keeper;
    }

    // The counter made current the way the camp starts a visit.
    void StartCounter(std::int32_t index) { Shop().StartModule(index); }

    // One frame as the running frame gives it, at the rig's step: the back-read
    // scheduler pumped and the pad read; input to the focus window when it is
    // registered and neither busy nor skipping the frame; the camp screen's own turn
    // (the message window, then the current module while it is active); every
    // registered window's update (a copy: a step may close windows; one an earlier
    // step closed is skipped); then the module's drawing, in which some counters step
    // their animations.
    void ShopFrame() {
        CBackReadScheduler::Update();
        Step();
        CUIWindow* focus = camptest::g_campScreen.focus;
        if (focus != nullptr && camptest::g_campScreen.HasWindow(focus) && !focus->IsBusy() && !focus->IsFrameSkip())
            focus->UpdateInput();
        Message().Update();
        if (CUIShopModuleBase* module = Current(); module != nullptr && module->IsActive()) {
            module->Update();
            if (trail.empty() || trail.back() != module->state) trail.push_back(module->state);
        }
        const std::vector<CUIWindow*> windows = camptest::g_campScreen.slots;
        for (CUIWindow* window : windows)
            if (camptest::g_campScreen.HasWindow(window) && !window->IsFrameSkip()) window->Update();
        if (CUIShopModuleBase* module = Current(); module != nullptr && module->IsActive()) {
            module->Draw(0);
            module->DrawFront();
        }
        ++frames;
    }
    void ShopFrames(int n) {
        for (int i = 0; i < n; ++i) ShopFrame();
    }
    // A key pressed for one frame and released for the next.
    void Tap(std::uint8_t key) { Run({{key, 1}, {kNoKey, 1}}); }
    void Run(std::initializer_list<PadStep> script) { Run(std::vector<PadStep>(script)); }
    void Run(const std::vector<PadStep>& script) {
        for (const PadStep& s : script) {
            if (s.key != kNoKey) plat::InputKeyEvent(s.key, true);
            ShopFrames(s.frames);
            if (s.key != kNoKey) plat::InputKeyEvent(s.key, false);
        }
    }
    // Frames until the current counter finishes (false: still running after the limit).
    bool RunUntilFinished(int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            CUIShopModuleBase* module = Current();
            if (module == nullptr || !module->IsActive()) return true;
            ShopFrame();
        }
        return false;
    }
    // The message window's current page shown whole and confirmed by the player.
    void ConfirmMessage() {
        for (int i = 0; i < 600 && Message().state == CTalkWindow::kOpening; ++i) ShopFrame();
        Message().textBox.advanced = 1;
    }
    void UseFrameStep(std::uint32_t step) { SetFrameStep(step); }

    // The checks after a step that may write the block.
    void ExpectSaveSound(const char* where) {
        EXPECT_TRUE(save->IsValid()) << where;
        EXPECT_TRUE(fixtures::SaveRoundTrips(*save)) << where;
    }
    void ExpectUnchanged(const fixtures::Bytes& before, const char* where) {
        EXPECT_TRUE(Snapshot() == before) << where << ": a refused step wrote the block";
    }

    // The hero: family 0 of class 2, who wears the weapons SoldWeapon makes.
    static void PutHero() {
        CFamilyData hero;
        hero.Reset();
        hero.id = 0;
        hero.jobRow = 2;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllFamilyData>(hero));
    }
    // A weapon the joined hero may wear, on sale from shop level 0; prices in tens.
    static CWeaponFixData SoldWeapon(std::uint16_t id, std::int8_t category, std::uint16_t sortKey, std::int16_t buyTens,
                                     std::int16_t sellTens = 1) {
        CWeaponFixData w;
        w.Reset();
        w.id = id;
        w.weaponType = category;
        w.sortOrder = sortKey;
        w.purchasePrice = buyTens;
        w.salePrice = sellTens;
        w.shopLevel = 0;
        w.bytes36to38[0] = 0x0C;
        return w;
    }
    // The builder's save with the hero joined and the bags at their full room.
    void UseHero(fixtures::SaveDataBuilder& b) {
        UseSave(b.With([](CGameSaveData& s) {
            s.characters[0].joined = 1;
            s.equipmentBag.SetUsableCapacity(999);
            s.materialBag.SetUsableCapacity(150);
        }));
    }
    void UseHero(fixtures::SaveDataBuilder&& b) { UseHero(b); }

    int frames = 0;
    // The current counter's states in the order they were entered, one entry a change.
    std::vector<std::int32_t> trail;
    FakeKeeper keeper;
};

} // namespace shoprig
