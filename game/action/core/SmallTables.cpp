/*
 * Reads a table with a fallback entry, runs two ring queues and clamps a counter. Both queues
 * store a head and a count, not a tail.
 */
#include "game/action/core/SmallTables.h"

const STableEntry6& GetTableEntryOrDefault(const STableWithDefault& table, std::uint32_t i) {
    return table.entries != nullptr && i < table.count ? table.entries[i] : table.fallback;
}

std::int32_t ByteQueuePop(SByteQueue* queue) {
    plat::Lock hold(queue->lock);
    // The capacity test also keeps the modulo below from dividing by zero.
    if (queue->count == 0 || queue->capacity == 0 || queue->buffer == nullptr) return -1;
    const std::uint8_t value = queue->buffer[queue->head];
    queue->head = (queue->head + 1) % queue->capacity;
    --queue->count;
    return value;
}

bool ByteQueuePush(SByteQueue* queue, std::uint8_t value) {
    plat::Lock hold(queue->lock);
    if (queue->count >= queue->capacity || queue->buffer == nullptr) return false;
    // The write place wraps: with capacity 4, head 3 and count 2 the byte goes to index 1.
    queue->buffer[(queue->head + queue->count) % queue->capacity] = value;
    ++queue->count;
    return true;
}

std::uint16_t RingQueuePop(SRingQueue16* queue) {
    // A queue without storage or with a head outside it has nothing to answer.
    if (queue->buffer == nullptr || queue->capacity <= 0 || queue->head < 0 || queue->head >= queue->capacity)
        return 0;
    const std::uint16_t value = queue->buffer[queue->head];
    if (queue->count != 0) {
        queue->head = (queue->head + 1) % queue->capacity;
        --queue->count;
    }
    return value;
}

std::uint16_t ClampStatOffset(std::uint16_t value, std::int16_t offset) {
    // Summed in 32 bits so it can go negative: 5 with offset -10 gives -5 and answers 0.
    const std::int32_t sum = std::int32_t{value} + offset;
    return static_cast<std::uint16_t>(sum < 0 ? 0 : sum > 9999 ? 9999 : sum);
}
