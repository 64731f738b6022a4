#pragma once
// Small fixed tables the model system and its neighbours share: a table of 6-byte
// entries that answers its default past the count, the byte queue the rig worker is fed
// through (locked) and its unlocked 16-bit form, and a counter offset kept to four digits.
#include "platform/Sync.h"

#include <cstdint>

struct STableEntry6 {
    std::uint32_t value = 0;
    std::uint16_t extra = 0;
};

struct STableWithDefault {
    const STableEntry6* entries = nullptr;
    std::uint32_t count = 0;
    STableEntry6 fallback;
};

// Entry i, or the table's default when i is not below the count.
const STableEntry6& GetTableEntryOrDefault(const STableWithDefault& table, std::uint32_t i);

struct SByteQueue {
    plat::CriticalSection lock;
    std::uint8_t* buffer = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t count = 0;
    std::uint32_t head = 0;
};

// The byte at the head, -1 when the queue is empty.
std::int32_t ByteQueuePop(SByteQueue* queue);
// A full queue drops the byte: false.
bool ByteQueuePush(SByteQueue* queue, std::uint8_t value);

struct SRingQueue16 {
    std::uint16_t* buffer = nullptr;
    std::int32_t capacity = 0;
    std::uint32_t count = 0;
    std::int32_t head = 0;
};

// The element at the head; it is taken only when the count is not zero (an empty queue
// answers what lies at its head and stays as it was).
std::uint16_t RingQueuePop(SRingQueue16* queue);

// value + offset kept within 0..9999.
std::uint16_t ClampStatOffset(std::uint16_t value, std::int16_t offset);
