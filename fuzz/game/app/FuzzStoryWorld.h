#pragma once
// The tables and the block the story and town fuzz targets play over: a system heap,
// the scenario and item tables, a new game's block as the current game data and the
// story manager. Built once; each input resets the block.
#include "fuzz/game/data/FuzzSystemHeap.h"
#include "game/app/story/StoryAdvanceMgr.h"
#include "game/data/BattleFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/data/StoryAdvanceData.h"
#include "game/main/TrophyManager.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <cstdlib>

struct FuzzStoryWorld {
    CGameSaveData block;

    static FuzzStoryWorld& Get() {
        static FuzzStoryWorld* world = [] {
            EnsureFuzzSystemHeap(64u << 20);
            GameParameterBlocks::Create();
            CTrophyManager::Create();
            CAllStoryAdvanceData::Create();
            CAllBtlSnFixData::Create();
            CAllItemFixData::Create();
            for (std::int16_t id = 0; id < 100; ++id) {
                CBtlSnFixData row;
                row.Reset();
                row.id = id;
                row.type = static_cast<std::uint8_t>(id % 8);
                Put(*CAllBtlSnFixData::GetInstance(), row);
            }
            for (std::uint16_t id = 0; id < 20; ++id) {
                CItemFixData item;
                item.Reset();
                item.id = id;
                item.bag = id % 2;
                Put(*CAllItemFixData::GetInstance(), item);
            }
            CStoryAdvanceMgr::CreateAndRegister();
            if (CStoryAdvanceMgr::GetInstance() == nullptr) std::abort();
            return new FuzzStoryWorld;
        }();
        return *world;
    }

    template <class Table>
    static void Put(Table& table, const typename Table::Record& r) {
        fixtures::Bytes stored = fixtures::WriteRecord(r);
        CArchive ar;
        ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(stored.size()), stored.data());
        table.ReadOneInsertOrReplace(ar);
    }

    // A new game, current, with a fresh manager state. The new game is made once and
    // copied: a block reset for every input costs more than the input's own work.
    void NewGame() {
        static const CGameSaveData* const fresh = [] {
            auto* g = new CGameSaveData;
            g->Reset();
            g->importantBag.ResetBag(CBagSaveData::kImportant);
            return g;
        }();
        block = *fresh;
        SetCurrentGameData(&block);
        CStoryAdvanceMgr::GetInstance()->Init();
    }

    // The story record read through its own serializer from the bytes (zero past
    // their end), loaded as the stored table is.
    static void LoadStory(const std::uint8_t* data, std::size_t size) {
        fixtures::Bytes stored(CStoryAdvanceData::kStoredSize, 0);
        for (std::size_t i = 0; i < size && i < stored.size(); ++i) stored[i] = data[i];
        fixtures::PackedContainerWriter nested(0);
        nested.Add(stored);
        fixtures::ReadInto(*CAllStoryAdvanceData::GetInstance(), nested.Build());
    }
};

// Reads the input front to back; zero once it runs out.
class FuzzBytes {
public:
    FuzzBytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::uint16_t U16() { return static_cast<std::uint16_t>(U8() | U8() << 8); }
    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
    bool Empty() const { return m_at >= m_size; }
    const std::uint8_t* Here() const { return m_data + (m_at < m_size ? m_at : m_size); }
    std::size_t Left() const { return m_at < m_size ? m_size - m_at : 0; }
    void Skip(std::size_t n) { m_at += n < Left() ? n : Left(); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};
