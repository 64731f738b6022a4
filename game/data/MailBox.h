#pragma once
// The mailbox of a game-data block: up to 300 letters, in use at the front.
#include <cstdint>

class CArchive;

struct MailEntry {
    static constexpr std::uint32_t kStoredSize = 12;
    std::int16_t mailId; // -1 none; 0..199
    std::int8_t state;   // -1 empty, 0 unread, 1 read, 2
    std::uint8_t newFlag;
    std::uint8_t byte4;
    std::uint8_t reserved[7];

    void Reset();
    void Serialize(CArchive& ar);
};

struct CMailBox {
    static constexpr std::uint32_t kStoredSize = 3612;
    static constexpr std::int32_t kCapacity = 300;

    MailEntry entries[kCapacity];
    std::int16_t count;
    std::uint8_t reserved[10];

    void Reset();
    void Serialize(CArchive& ar);
    bool IsValid() const;
    // The count as the operations read it: a stored count outside 0..300 reads as 0.
    std::int32_t GetCount() const;
    bool IsFull() const { return GetCount() >= kCapacity; }
    bool Add(std::uint32_t mailId);
    bool Remove(std::int32_t index);
    void ClearNewFlags();

    static bool IsEntryValid(const MailEntry& e) { return e.mailId >= -1 && e.mailId <= 199 && e.state >= -1 && e.state <= 2; }
    static bool IsEntryUsed(const MailEntry& e) { return e.mailId >= 0 && e.mailId <= 199 && e.state >= 0 && e.state <= 2; }
};
