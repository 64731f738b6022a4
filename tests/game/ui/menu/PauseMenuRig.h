#pragma once
// The rig of the pause screen's pages: the generated English text, a text drawer over
// a stand-in font, the draw list and the frame's primitive pool, the list and menu
// value pools with a reserved stretch, a battle environment, the player manager and a
// save block. The stand-in owner builds one page at a time in its own buffer, as the
// pause screen's window does, and tears it down in place.
#include "tests/game/ui/GeneratedTextFixture.h"

#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/window/MenuValuePool.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tools/fixtures/SaveDataBuilder.h"
#include "tools/fixtures/StoredRecords.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>

namespace pauserig {

// How far a 32-pixel glyph's quad may reach past the pen's advance.
constexpr float kGlyphOverhang = 8.0f;

// The value records the owner reserves for its pages, rewound before each page.
constexpr std::uint32_t kReservedRecords = 512;

template <class Menu>
class StandInOwner {
public:
    ~StandInOwner() { Close(); }
    Menu* Open() {
        Close();
        RewindMenuValueSubPool();
        m_menu = new (m_buffer) Menu;
        m_menu->Initialize();
        m_menu->Open(true, true);
        m_menu->SetInputFocus(true);
        return m_menu;
    }
    void Close() {
        if (m_menu == nullptr) return;
        m_menu->Terminate();
        m_menu->~Menu();
        m_menu = nullptr;
    }
    Menu* Get() { return m_menu; }

private:
    alignas(Menu) unsigned char m_buffer[sizeof(Menu)];
    Menu* m_menu = nullptr;
};

class PauseMenuRig : public GeneratedTextFixture {
protected:
    static constexpr std::uint32_t kListElements = 2048;
    static constexpr std::uint32_t kPoolSprites = 1024;

    void SetUp() override {
        // The program's heap (slow to lay out, so only where asked), so that a page
        // that allocates while open shows in its use.
        if (programHeap) {
            SetLargeMemoryFlag(false);
            ASSERT_TRUE(SystemMemoryBlocks());
            ASSERT_TRUE(SystemHeap::Initialize());
        }
        GeneratedTextFixture::SetUp();
        SetListElementPool(kListElements, s_elements);
        ASSERT_TRUE(CreateMenuValuePool(2048));
        SetMenuValueSubPoolMode(true);
        OpenMenuValueSubPool(kReservedRecords);
        CTextDrawer::Create()->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
        drawList = CPrimDrawList::Create();
        ASSERT_NE(drawList, nullptr);
        CUIPrimPool::Create(kPoolSprites)->Open();
        CBattleEnv::SetInstance(&env);
        UseScene(0, 1, 1);
        CPlayerManager::Create();
        CPlayerManager::GetInstance()->SetPlayer(0, 0, 0);
        UseSave(fixtures::SaveDataBuilder());
    }
    void TearDown() override {
        SetCurrentGameData(nullptr);
        CPlayerManager::Destroy();
        CBattleEnv::SetInstance(nullptr);
        CAllBtlSnFixData::Destroy();
        CUIPrimPool::Destroy();
        CPrimDrawList::Destroy();
        CTextDrawer::Destroy();
        CloseMenuValueSubPool();
        SetMenuValueSubPoolMode(false);
        DestroyMenuValuePool();
        ClearListElementPool();
        GeneratedTextFixture::TearDown();
        if (programHeap) {
            SystemHeap::Reset();
            FreeSystemMemoryBlocks();
            SetLargeMemoryFlag(true);
        }
    }
    static std::uint64_t HeapUsed() {
        std::uint64_t total = 0, used = 0, free = 0;
        SystemHeap::GetStats(&total, &used, &free);
        return used;
    }

    // The environment's scenario, scene type (0: camp or town) and the word that makes
    // the battle keep its rewards until its end.
    void UseScene(std::int32_t scenario, std::int32_t sceneType, std::int32_t word30) {
        S_BATTLE_SCENARIO_SETUP setup = env.GetSetup();
        setup.scenarioId = scenario;
        setup.sceneType = sceneType;
        setup.scenarioWord30 = word30;
        env.SetScenarioSetupUnchecked(setup);
    }
    void UseSave(fixtures::SaveDataBuilder& builder) {
        SetCurrentGameData(nullptr);
        save = builder.Build();
        SetCurrentGameData(save.get());
    }
    void UseSave(fixtures::SaveDataBuilder&& builder) { UseSave(builder); }
    static void PutScenario(std::int16_t id, std::uint8_t type) {
        CBtlSnFixData s;
        s.Reset();
        s.id = id;
        s.type = type;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllBtlSnFixData>(s));
    }
    // Whether the draw list holds an entry starting at the block.
    bool Queued(const void* block) const {
        for (std::uint32_t i = 0; i < drawList->Count(); ++i)
            if (drawList->Entries()[i].first == block) return true;
        return false;
    }
    // Glyphs that show ink (padding lays out the drawer's blank).
    static std::uint32_t Inked(const CPrimSprt* s, std::uint32_t n) {
        std::uint32_t k = 0;
        for (std::uint32_t i = 0; i < n; ++i) k += !s[i].IsHidden() && !CTextDrawer::Get()->IsSpaceGlyphSprite(s[i]) ? 1 : 0;
        return k;
    }
    // The letters of a text without its spaces, as the inked glyphs count them.
    static std::uint32_t Letters(const std::string& text) {
        std::uint32_t k = 0;
        for (char c : text) k += c != ' ' ? 1 : 0;
        return k;
    }

    bool programHeap = false; // set by a fixture's constructor
    CBattleEnv env;
    std::unique_ptr<CGameSaveData> save;
    CPrimDrawList* drawList = nullptr;
    static inline CListElement s_elements[kListElements];
};

} // namespace pauserig
