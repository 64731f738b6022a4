#pragma once
// A system heap and a body-model table read from stored records, for the tests of what
// units take from their body models.
#include "game/data/ModelResourceFixData.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

class BodyModelTableTest : public ::testing::Test {
protected:
    static constexpr std::size_t kHeapSize = 4 << 20;
    void SetUp() override {
        m_heap = std::aligned_alloc(64, kHeapSize);
        ASSERT_TRUE(SystemHeap::Instance().Initialize(m_heap, kHeapSize));
        CAllBodyModelResourceData::Create();
    }
    void TearDown() override {
        CAllBodyModelResourceData::Destroy();
        SystemHeap::Reset();
        std::free(m_heap);
    }
    // Body models 0..count-1 carry their own id as attribute byte; the extra records follow.
    void LoadBodyModels(std::int16_t count, std::initializer_list<CBodyModelResourceData> extra = {}) {
        fixtures::Bytes all;
        for (std::int16_t id = 0; id < count; ++id) {
            CBodyModelResourceData body;
            body.Reset();
            body.id = id;
            body.attributes = static_cast<std::uint8_t>(id);
            fixtures::Append(all, fixtures::WriteRecord(body));
        }
        for (const CBodyModelResourceData& record : extra) fixtures::Append(all, fixtures::WriteRecord(record));
        ASSERT_TRUE(fixtures::ReadInto(*CAllBodyModelResourceData::GetInstance(), all));
    }

    void* m_heap = nullptr;
};
