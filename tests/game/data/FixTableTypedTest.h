#pragma once
// One test per behaviour, run over every table of the fixed-table list. The list is
// cut into slices, each instantiated in a file of its own: all tables in one file
// made a translation unit that needed gigabytes to compile.
#include "game/data/FixTableList.h"

#include "TableTestSupport.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace fixtabletest {

using namespace tabletest;

// The entries' tables, leaving out the managers that only hold tables.
template <class Found, class... Entries>
struct TablesOfImpl;
template <class... Tables>
struct TablesOfImpl<std::tuple<Tables...>> {
    using type = std::tuple<Tables...>;
};
template <class... Tables, class Entry, class... Rest>
struct TablesOfImpl<std::tuple<Tables...>, Entry, Rest...> {
    using Next = std::conditional_t<requires { typename Entry::Table::Record; }, std::tuple<Tables..., typename Entry::Table>,
                                    std::tuple<Tables...>>;
    using type = typename TablesOfImpl<Next, Rest...>::type;
};
template <class List>
struct TablesOf;
template <class... Entries>
struct TablesOf<TypeList<Entries...>> {
    using type = typename TablesOfImpl<std::tuple<>, Entries...>::type;
};
using AllTables = TablesOf<FixTableList>::type;

template <std::size_t Begin, std::size_t... I>
::testing::Types<std::tuple_element_t<Begin + I, AllTables>...> SliceTypes(std::index_sequence<I...>);

// Slice Index of Count: the tables from Index * n / Count up to (Index + 1) * n / Count.
template <std::size_t Index, std::size_t Count>
struct Slice {
    static constexpr std::size_t kAll = std::tuple_size_v<AllTables>;
    static constexpr std::size_t kBegin = Index * kAll / Count;
    static constexpr std::size_t kEnd = (Index + 1) * kAll / Count;
    using type = decltype(SliceTypes<kBegin>(std::make_index_sequence<kEnd - kBegin>{}));
};

// The table's class name without template arguments.
inline std::string ClassName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status != 0) return {};
    std::string own(name);
    std::free(name);
    return own.substr(0, own.find('<'));
}

template <class Table>
class FixTable : public ::testing::Test {
protected:
    using Record = typename Table::Record;
    // Tables whose stored form is a nested container have tests of their own.
    static constexpr bool kFlatRecords = !requires { Table::kReadsNestedContainer; };

    void SetUp() override {
        EnsureSystemHeap();
        Table::Create();
        ASSERT_NE(Table::GetInstance(), nullptr);
    }
    void TearDown() override {
        Table::Destroy();
        EXPECT_EQ(Table::GetInstance(), nullptr);
    }
    Table& table() { return *Table::GetInstance(); }

    // Stored bytes of n acceptable records with ids first, first+1, ... (wrapping
    // inside the id range; id 0 is refused by some tables); id-less tables get n zero
    // records.
    static Bytes Records(std::uint32_t n, std::uint32_t first = 1) {
        const IdField field = FindIdField<Record>();
        Bytes all;
        for (std::uint32_t i = 0; i < n; ++i) Append(all, StoredWithId<Record>(field, (first + i) % Table::kMaxIds));
        return all;
    }
};

TYPED_TEST_SUITE_P(FixTable);

TYPED_TEST_P(FixTable, DefaultRecordFillsExactlyItsStoredSize) {
    using Record = typename TestFixture::Record;
    EXPECT_EQ(this->table().RecordSize(), Record::kStoredSize);
    Record r;
    r.Reset();
    // Room to spare: a serializer that writes too much shows as a longer stream.
    EXPECT_EQ(WriteRecord(r, 64).size(), Record::kStoredSize);
}

TYPED_TEST_P(FixTable, StoredBytesRoundTripUnchanged) {
    using Record = typename TestFixture::Record;
    for (std::uint8_t seed : {0x00, 0x5A, 0xFF}) {
        Bytes stored(Record::kStoredSize);
        for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<std::uint8_t>(seed + i * 37);
        EXPECT_EQ(WriteRecord(ReadRecord<Record>(stored)), stored) << "seed " << int(seed);
    }
}

TYPED_TEST_P(FixTable, ZeroRecordsAreAcceptedAndFoundById) {
    if (!TestFixture::kFlatRecords) GTEST_SKIP() << "stored as a nested container";
    auto& t = this->table();
    ASSERT_TRUE(ReadInto(t, this->Records(3, 1)));
    ASSERT_EQ(t.GetCount(), 3);
    // Id-less tables file records under 0 or number them; either way the last record
    // is the one its id finds.
    const std::int32_t lastId = t.GetByIndex(2)->Id();
    const IdField field = FindIdField<typename TestFixture::Record>();
    if (field.width != 0) {
        EXPECT_EQ(lastId, 3);
    }
    ASSERT_NE(t.GetById(lastId), nullptr);
    EXPECT_EQ(t.GetById(lastId), t.GetByIndex(2));
    EXPECT_TRUE(t.Exists(lastId));
}

TYPED_TEST_P(FixTable, IdsOutsideTheMapAreSkippedAndReadingGoesOn) {
    if (!TestFixture::kFlatRecords) GTEST_SKIP() << "stored as a nested container";
    using Table = TypeParam;
    using Record = typename TestFixture::Record;
    const IdField field = FindIdField<Record>();
    if (field.width == 0) GTEST_SKIP() << "records carry no id";
    Bytes stored;
    if ((1ull << (8 * field.width)) > Table::kMaxIds)
        Append(stored, StoredWithId<Record>(field, Table::kMaxIds));
    Append(stored, StoredWithId<Record>(field, -1));
    Append(stored, StoredWithId<Record>(field, 1));
    auto& t = this->table();
    ASSERT_TRUE(ReadInto(t, stored));
    EXPECT_EQ(t.GetCount(), 1);
    EXPECT_NE(t.GetById(1), nullptr);
    EXPECT_EQ(t.GetById(-1), nullptr);
    EXPECT_FALSE(t.Exists(-1));
    EXPECT_EQ(t.GetById(static_cast<std::int32_t>(Table::kMaxIds)), nullptr);
}

TYPED_TEST_P(FixTable, CapacityCapsTheRecordsRead) {
    if (!TestFixture::kFlatRecords) GTEST_SKIP() << "stored as a nested container";
    using Table = TypeParam;
    auto& t = this->table();
    ASSERT_TRUE(ReadInto(t, this->Records(Table::kMaxRecords + 1)));
    EXPECT_EQ(t.GetCount(), static_cast<std::int32_t>(Table::kMaxRecords));
    EXPECT_EQ(t.GetByIndex(static_cast<std::int32_t>(Table::kMaxRecords)), nullptr);
}

TYPED_TEST_P(FixTable, PartialRecordRefusesTheWholeTableAndKeepsTheOldOne) {
    if (!TestFixture::kFlatRecords) GTEST_SKIP() << "stored as a nested container";
    using Record = typename TestFixture::Record;
    auto& t = this->table();
    ASSERT_TRUE(ReadInto(t, this->Records(2)));
    Bytes ragged = this->Records(3);
    ragged.push_back(0);
    EXPECT_FALSE(ReadInto(t, ragged));
    EXPECT_EQ(t.GetCount(), 2);
    if (Record::kStoredSize > 1) {
        ragged.resize(Record::kStoredSize - 1);
        EXPECT_FALSE(ReadInto(t, ragged));
    }
    EXPECT_TRUE(ReadInto(t, Bytes{}));
    EXPECT_EQ(t.GetCount(), 0);
}

TYPED_TEST_P(FixTable, ReloadEqualsTheFirstLoadAndForgetsRecordsNoLongerThere) {
    if (!TestFixture::kFlatRecords) GTEST_SKIP() << "stored as a nested container";
    auto& t = this->table();
    ASSERT_TRUE(ReadInto(t, this->Records(2, 1)));
    const Bytes first = Snapshot(t);
    ASSERT_TRUE(ReadInto(t, this->Records(3, 1)));
    ASSERT_TRUE(ReadInto(t, this->Records(2, 1)));
    EXPECT_EQ(t.GetCount(), 2);
    EXPECT_EQ(Snapshot(t), first);
    const IdField field = FindIdField<typename TestFixture::Record>();
    if (field.width != 0) {
        EXPECT_EQ(t.GetById(3), nullptr);
    }
}

TYPED_TEST_P(FixTable, NameIsTheClassName) {
    const std::string own = ClassName(typeid(TypeParam));
    ASSERT_FALSE(own.empty());
    // A class template answers its own name without the arguments.
    EXPECT_EQ(this->table().GetName(), own);
}

TYPED_TEST_P(FixTable, CreateTwiceKeepsOneInstance) {
    TypeParam* first = TypeParam::GetInstance();
    TypeParam::Create();
    EXPECT_EQ(TypeParam::GetInstance(), first);
}

REGISTER_TYPED_TEST_SUITE_P(FixTable, DefaultRecordFillsExactlyItsStoredSize, StoredBytesRoundTripUnchanged, ZeroRecordsAreAcceptedAndFoundById, IdsOutsideTheMapAreSkippedAndReadingGoesOn, CapacityCapsTheRecordsRead, PartialRecordRefusesTheWholeTableAndKeepsTheOldOne, ReloadEqualsTheFirstLoadAndForgetsRecordsNoLongerThere, NameIsTheClassName, CreateTwiceKeepsOneInstance);

} // namespace fixtabletest
