#pragma once
// The fixed data-table template: a fixed array of records in load order, a direct
// id-to-index map and a count, filled from stored tables through CArchive.
//
// A record class states its stored form and nothing else:
//   static constexpr std::uint32_t kStoredSize;   bytes of one stored record
//   void Reset();                                  the defaults (ids -1, kinds 255, ...)
//   void Serialize(CArchive&);                     fields in stored order
//   std::int32_t Id() const;                       the stored id, 0 for id-less tables
//   bool IsAccepted() const;                       optional; defaults to true
// Memory order never has to match stored order: records are never copied as bytes.
#include "game/data/Archive.h"

#include <cstdint>
#include <type_traits>

// The interface loaders use for tables of every type.
class IAllDataPolymorphism {
public:
    virtual ~IAllDataPolymorphism() = default;
    // Loads the table from its own packed container (one sub-file).
    virtual bool Load(std::uint32_t resourceId) = 0;
    // Reads every whole record the archive holds; false when its size is not a whole
    // number of records or the archive refused a transfer.
    virtual bool ReadAll(CArchive& ar, bool append) = 0;
};

class CPackedContainer;

// Loads a table from an archive resource holding a container of exactly one sub-file;
// answers the table's ReadAll. False without reading when the container is missing or
// holds another number of sub-files.
bool LoadTableFromResource(IAllDataPolymorphism& table, std::uint32_t resourceId);
// The same over a container already in memory (the resource's bytes).
bool ReadSingleTableContainer(const CPackedContainer& container, IAllDataPolymorphism& table);
// Appends the records of one sub-file of a loaded container to the table. False for a
// sub-file the container does not have.
bool ReadTableFromContainer(const CPackedContainer& container, std::uint32_t index, IAllDataPolymorphism& table);

// Tables stored as a packed container of one record per sub-file: whether the
// archive's remaining bytes hold such a container (its item table fits).
bool IsNestedContainer(const CArchive& ar);
// Calls visit for every sub-file of exactly recordSize bytes, with an archive over
// it, until visit answers false; then moves the archive to its end.
using NestedSubFileVisitor = bool (*)(void* context, std::uint32_t index, CArchive& sub);
void ForEachNestedSubFile(CArchive& ar, std::uint32_t recordSize, NestedSubFileVisitor visit, void* context);

// TId is the table's id type: an id enumeration or std::int32_t. Stored records carry
// their id as a plain integer; the typed accessors only convert it.
// Every table type is compiled once: its header declares the instance before the
// table (`extern template class IAllDataBase<...>;`) and the header's source file
// defines it (`template class IAllDataBase<...>;`). Otherwise every file that creates,
// destroys or loads a table compiles all of its virtual members again.
template <class TRecord, class TId, std::uint32_t MaxRecords, std::uint32_t MaxIds>
class IAllDataBase : public IAllDataPolymorphism {
public:
    using Record = TRecord;
    using Id = TId;
    static constexpr std::uint32_t kMaxRecords = MaxRecords;
    static constexpr std::uint32_t kMaxIds = MaxIds;

    // Walks indexes 0..count-1; never yields null (past the capacity it yields the
    // static default record).
    class Iterator {
    public:
        Iterator(std::int32_t index, const TRecord* records) : m_index(index), m_records(records) {}
        const TRecord& operator*() const {
            return static_cast<std::uint32_t>(m_index) < MaxRecords ? m_records[m_index] : DefaultRecord();
        }
        const TRecord* operator->() const { return &**this; }
        Iterator& operator++() {
            ++m_index;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }
        std::int32_t Index() const { return m_index; }

    private:
        std::int32_t m_index;
        const TRecord* m_records;
    };

    IAllDataBase() {
        DefaultRecord().Reset();
        ResetSlots();
    }
    ~IAllDataBase() override { ResetSlots(); }

    bool Load(std::uint32_t resourceId) override { return LoadTableFromResource(*this, resourceId); }

    bool ReadAll(CArchive& ar, bool append) override {
        const std::uint32_t size = ar.Remaining();
        if (size % TRecord::kStoredSize != 0 || ar.HasError()) return false;
        // Slots and ids of an earlier load must not outlive it.
        if (!append) Clear();
        const std::uint32_t n = size / TRecord::kStoredSize;
        for (std::uint32_t i = 0; i < n; ++i) {
            TRecord record;
            if (!ReadRecord(ar, record, true)) return false;
            if (!Acceptable(record)) continue;
            if (static_cast<std::uint32_t>(m_count) == MaxRecords) break;
            Append(record);
        }
        return true;
    }

    virtual bool RemoveById(TId typedId) {
        if (GetById(typedId) == nullptr) return false;
        const std::int32_t id = static_cast<std::int32_t>(typedId);
        const std::int32_t i = m_idMap[id];
        m_records[i].Reset();
        m_idMap[id] = -1;
        for (std::int32_t j = i; j < m_count - 1; ++j) {
            m_records[j] = m_records[j + 1];
            m_records[j + 1].Reset();
        }
        for (std::int32_t& entry : m_idMap)
            if (entry > i) --entry;
        --m_count;
        return true;
    }

    virtual void Clear() { ResetSlots(); }

    // Replaces the record with the same id or appends it; the id, or -1 when refused.
    virtual std::int32_t ReadOneInsertOrReplace(CArchive& ar) {
        TRecord record;
        if (!ReadRecord(ar, record, true) || !Acceptable(record)) return -1;
        const std::int32_t id = record.Id();
        if (m_idMap[id] != -1) {
            m_records[m_idMap[id]] = record;
            return id;
        }
        if (static_cast<std::uint32_t>(m_count) == MaxRecords) return -1;
        Append(record);
        return id;
    }

    // Replaces the record with the same id only when present; no hook, no acceptance.
    virtual std::int32_t ReadOneReplace(CArchive& ar) {
        TRecord record;
        if (!ReadRecord(ar, record, false)) return -1;
        const std::int32_t id = record.Id();
        if (!InIdRange(id) || m_idMap[id] == -1) return -1;
        m_records[m_idMap[id]] = record;
        return id;
    }

    virtual const TRecord* GetById(TId typedId) const {
        const std::int32_t id = static_cast<std::int32_t>(typedId);
        if (!InIdRange(id)) return nullptr;
        return GetByIndex(m_idMap[id]);
    }

    virtual bool Exists(TId typedId) const {
        const std::int32_t id = static_cast<std::int32_t>(typedId);
        return InIdRange(id) && static_cast<std::uint32_t>(m_idMap[id]) < MaxRecords;
    }

    // Ids read from other records are plain integers: tables keyed by an enumeration
    // take them as they are. Member templates, so that a table's explicit instantiation
    // (OVT_FIX_TABLE) leaves them out where the key is the integer itself: some compilers
    // instantiate a constrained member whose constraint fails along with the class.
    template <typename TKey = TId>
        requires(!std::is_same_v<TKey, std::int32_t>)
    const TRecord* GetById(std::int32_t id) const {
        return GetById(static_cast<TKey>(id));
    }
    template <typename TKey = TId>
        requires(!std::is_same_v<TKey, std::int32_t>)
    bool Exists(std::int32_t id) const {
        return Exists(static_cast<TKey>(id));
    }
    template <typename TKey = TId>
        requires(!std::is_same_v<TKey, std::int32_t>)
    bool RemoveById(std::int32_t id) {
        return RemoveById(static_cast<TKey>(id));
    }

    virtual void OnLoaded() {}

    virtual std::uint32_t RecordSize() const { return TRecord::kStoredSize; }

    // Any slot below the capacity, loaded or not (unloaded slots hold defaults).
    virtual const TRecord* GetByIndex(std::int32_t index) const {
        return static_cast<std::uint32_t>(index) < MaxRecords ? &m_records[index] : nullptr;
    }

    // Runs on every record read by ReadAll and ReadOneInsertOrReplace, before the
    // acceptance test.
    virtual void OnRecordRead(TRecord& /*record*/) {}

    virtual const char* GetName() const { return ""; }

    std::int32_t GetCount() const { return m_count; }
    Iterator Begin() const { return Iterator(0, m_records); }
    Iterator End() const { return Iterator(m_count, m_records); }
    Iterator begin() const { return Begin(); }
    Iterator end() const { return End(); }

    static TRecord& DefaultRecord() {
        static TRecord record = [] {
            TRecord r;
            r.Reset();
            return r;
        }();
        return record;
    }

protected:
    // The table's own acceptance test beyond the id range; the record's by default.
    virtual bool IsAcceptable(const TRecord& record) const {
        if constexpr (requires { record.IsAccepted(); })
            return record.IsAccepted();
        else
            return true;
    }

    static bool InIdRange(std::int32_t id) { return static_cast<std::uint32_t>(id) < MaxIds; }

    // For tables stored as a nested container: sub-file i holds the record whose id
    // setId(record, i) gives it. Sub-files of another size are skipped.
    template <class SetId>
    bool ReadNestedRecords(CArchive& ar, bool append, SetId setId) {
        if (!IsNestedContainer(ar)) return false;
        // A reload replaces the records instead of stacking them up to the capacity.
        if (!append) Clear();
        struct Context {
            IAllDataBase* table;
            SetId* setId;
        } context{this, &setId};
        ForEachNestedSubFile(
            ar, TRecord::kStoredSize,
            [](void* raw, std::uint32_t index, CArchive& sub) {
                auto* c = static_cast<Context*>(raw);
                TRecord record;
                record.Reset();
                record.Serialize(sub);
                (*c->setId)(record, index);
                if (!c->table->Acceptable(record)) return true;
                if (static_cast<std::uint32_t>(c->table->m_count) == MaxRecords) return false;
                c->table->Append(record);
                return true;
            },
            &context);
        return true;
    }

    // Defaults, then the stored fields; false when the archive ran out.
    bool ReadRecord(CArchive& ar, TRecord& record, bool hook) {
        record.Reset();
        record.Serialize(ar);
        if (ar.HasError()) return false;
        if (hook) OnRecordRead(record);
        return true;
    }

    bool Acceptable(const TRecord& record) const { return InIdRange(record.Id()) && IsAcceptable(record); }

    void Append(const TRecord& record) {
        m_records[m_count] = record;
        m_idMap[record.Id()] = m_count;
        ++m_count;
    }

    void ResetSlots() {
        m_count = 0;
        for (TRecord& r : m_records) r.Reset();
        for (std::int32_t& entry : m_idMap) entry = -1;
    }

    std::int32_t m_count = 0;
    TRecord m_records[MaxRecords];
    std::int32_t m_idMap[MaxIds];
};
