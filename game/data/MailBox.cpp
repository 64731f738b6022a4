/*
 * Keeps letters packed at the front of a fixed array, with the count marking the end of the used
 * part. Add writes behind the last letter and Remove closes the gap, so letters stay in the order
 * they arrived.
 */
#include "game/data/MailBox.h"

#include "game/data/Archive.h"

void MailEntry::Reset() { *this = MailEntry{-1, -1, 0, 0, {}}; }

void MailEntry::Serialize(CArchive& ar) { SerializeFields(ar, mailId, state, newFlag, byte4, reserved); }

void CMailBox::Reset() {
    for (MailEntry& e : entries) e.Reset();
    count = 0;
    for (std::uint8_t& b : reserved) b = 0;
}

void CMailBox::Serialize(CArchive& ar) {
    for (MailEntry& e : entries) e.Serialize(ar);
    SerializeFields(ar, count, reserved);
}

bool CMailBox::IsValid() const {
    for (const MailEntry& e : entries)
        if (!IsEntryValid(e)) return false;
    return count <= kCapacity;
}

// The unsigned cast lets one comparison cover both ends: -1 reads as 65535 and gives 0, while 300
// is kept.
std::int32_t CMailBox::GetCount() const { return static_cast<std::uint16_t>(count) <= kCapacity ? count : 0; }

bool CMailBox::Add(std::uint32_t mailId) {
    const std::int32_t n = GetCount();
    if (mailId > 199 || n >= kCapacity) return false;
    MailEntry& e = entries[n];
    e.mailId = static_cast<std::int16_t>(mailId);
    e.state = 0;
    e.newFlag = 1;
    e.byte4 = 0;
    count = static_cast<std::int16_t>(n + 1);
    return true;
}

bool CMailBox::Remove(std::int32_t index) {
    const std::int32_t n = GetCount();
    if (index < 0 || index >= n) return false;
    for (std::int32_t i = index; i + 1 < n; ++i) entries[i] = entries[i + 1];
    entries[n - 1].Reset();
    count = static_cast<std::int16_t>(n - 1);
    return true;
}

// Add sets byte4 to 0, so a letter just added keeps its new flag until byte4 has been set.
void CMailBox::ClearNewFlags() {
    const std::int32_t n = GetCount();
    for (std::int32_t i = 0; i < n; ++i)
        if (entries[i].byte4 != 0) entries[i].newFlag = 0;
}
