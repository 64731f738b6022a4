#pragma once
// The keyed resource list under the model, texture and motion managers: a fixed
// array of entries, each holding a resource's raw file bytes while it is only
// registered and the built record afterwards. The list never copies the bytes: the
// caller keeps them alive until the entry is built or released.
#include "source/system/SystemHeap.h"

#include <atomic>
#include <cstdint>
#include <new>

struct SVeskRscEntry {
    void* value = nullptr;
    std::int32_t id = -1;
    std::uint32_t tag = 0xFFFFFFFFu;
    // Bit 31 built, bit 30 shaders bound (model managers), bits 0-29 raw size.
    std::uint32_t state = 0;
};

constexpr std::uint32_t kRscBuiltBit = 1u << 31;
constexpr std::uint32_t kRscBoundBit = 1u << 30;
constexpr std::uint32_t kRscSizeMask = 0x3FFFFFFFu;

template <class TData, class TId>
class CVeskRscListTmpl {
public:
    CVeskRscListTmpl() = default;
    CVeskRscListTmpl(const CVeskRscListTmpl&) = delete;
    CVeskRscListTmpl& operator=(const CVeskRscListTmpl&) = delete;
    virtual ~CVeskRscListTmpl() { TerminateList(); }

    // The built record of the raw bytes, or null (the entry then stays registered and
    // the next Build tries again).
    virtual TData* Create(void* data, std::uint32_t size, std::int32_t id, std::int32_t readKind) = 0;
    virtual void Destroy(TData* record, std::int32_t id) = 0;
    // The list no longer needs the raw bytes.
    virtual void ReleaseSourceData(void* /*data*/) {}
    virtual std::int32_t GetReadKind(std::int32_t /*id*/) { return 0; }

    bool InitializeList(std::uint32_t capacity) {
        TerminateList();
        if (capacity == 0 || capacity > 0xFFFFu) return false;
        void* block = SystemHeap::Alloc(16, sizeof(SVeskRscEntry) * capacity, true);
        if (block == nullptr) return false;
        m_entries = static_cast<SVeskRscEntry*>(block);
        for (std::uint32_t i = 0; i < capacity; ++i) new (&m_entries[i]) SVeskRscEntry{};
        m_capacity = static_cast<std::uint16_t>(capacity);
        m_count = 0;
        m_flags |= 1;
        return true;
    }
    void TerminateList() {
        if (m_entries != nullptr) SystemHeap::Free(m_entries, true);
        m_entries = nullptr;
        m_capacity = m_count = 0;
        m_flags = 0;
    }
    bool IsInitialized() const { return (m_flags & 1) != 0; }
    // Set while the loader changes the list's contents.
    void SetBusy(bool busy) { m_busy.store(busy, std::memory_order_release); }
    bool IsBusy() const { return m_busy.load(std::memory_order_acquire); }

    // False when the list is uninitialised or full.
    bool Add(void* data, std::uint32_t size, std::int32_t id, std::uint32_t tag) {
        for (std::uint32_t i = 0; i < m_capacity; ++i) {
            SVeskRscEntry& entry = m_entries[i];
            if (entry.id >= 0) continue;
            entry.state = (entry.state & kRscBoundBit) | (size & kRscSizeMask);
            entry.tag = tag;
            entry.id = id;
            entry.value = data;
            ++m_count;
            return true;
        }
        return false;
    }

    // Enters a record built outside the list (build, then publish): false when full.
    bool AddBuilt(TData* record, std::int32_t id) {
        for (std::uint32_t i = 0; i < m_capacity; ++i) {
            SVeskRscEntry& entry = m_entries[i];
            if (entry.id >= 0) continue;
            entry = SVeskRscEntry{record, id, 0xFFFFFFFFu, kRscBuiltBit};
            ++m_count;
            return true;
        }
        return false;
    }
    // Takes the entry of the id out without destroying its record, which the caller
    // then destroys outside any lock; null when absent or not built.
    TData* TakeBuilt(std::int32_t id) {
        SVeskRscEntry* entry = FindEntry(id);
        if (entry == nullptr || (entry->state & kRscBuiltBit) == 0) return nullptr;
        TData* record = static_cast<TData*>(entry->value);
        *entry = SVeskRscEntry{};
        --m_count;
        return record;
    }

    // True when every entry in use is built; every unbuilt entry is tried.
    bool Build() {
        bool result = true;
        std::uint32_t seen = 0;
        for (std::uint32_t i = 0; i < m_capacity && seen < m_count; ++i) {
            SVeskRscEntry& entry = m_entries[i];
            if (entry.id < 0) continue;
            ++seen;
            if ((entry.state & kRscBuiltBit) != 0) continue;
            TData* record = Create(entry.value, entry.state & kRscSizeMask, entry.id, GetReadKind(entry.id));
            if (record == nullptr) {
                result = false;
                continue;
            }
            entry.value = record;
            entry.state |= kRscBuiltBit;
        }
        return result;
    }

    void Release(std::int32_t id) {
        SVeskRscEntry* entry = FindEntry(id);
        if (entry == nullptr) return;
        if ((entry->state & kRscBuiltBit) != 0) {
            Destroy(static_cast<TData*>(entry->value), id);
        } else {
            ReleaseSourceData(entry->value);
        }
        *entry = SVeskRscEntry{};
        --m_count;
    }

    // The entry's value: the built record, or the raw bytes before that; null when absent.
    void* Find(std::int32_t id) const {
        const SVeskRscEntry* entry = FindEntry(id);
        return entry != nullptr ? entry->value : nullptr;
    }
    // The built record of the id; null when absent or not built.
    TData* FindBuilt(std::int32_t id) const {
        const SVeskRscEntry* entry = FindEntry(id);
        return entry != nullptr && (entry->state & kRscBuiltBit) != 0 ? static_cast<TData*>(entry->value) : nullptr;
    }

    std::uint32_t GetCapacity() const { return m_capacity; }
    std::uint32_t GetCount() const { return m_count; }
    SVeskRscEntry* GetEntry(std::uint32_t i) { return i < m_capacity ? &m_entries[i] : nullptr; }
    const SVeskRscEntry* GetEntry(std::uint32_t i) const { return i < m_capacity ? &m_entries[i] : nullptr; }

protected:
    SVeskRscEntry* FindEntry(std::int32_t id) const {
        if (id < 0) return nullptr;
        std::uint32_t seen = 0;
        for (std::uint32_t i = 0; i < m_capacity && seen < m_count; ++i) {
            if (m_entries[i].id < 0) continue;
            ++seen;
            if (m_entries[i].id == id) return &m_entries[i];
        }
        return nullptr;
    }

private:
    SVeskRscEntry* m_entries = nullptr;
    std::uint16_t m_capacity = 0;
    std::uint16_t m_count = 0;
    std::uint8_t m_flags = 0;
    std::atomic<bool> m_busy{false};
};
