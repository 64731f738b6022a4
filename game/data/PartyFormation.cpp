/*
 * Holds a party as two small arrays of character indices. Position reads go through GetMember,
 * which turns a bad slot or a bad stored value into -1, so counting, searching and the full test
 * agree on what is empty. The roster stores no length: GetRosterCount finds its end at the first
 * entry above 15, and its lookups and removal rest on that count.
 */
#include "game/data/PartyFormation.h"

#include "game/data/Archive.h"
#include "game/data/CharacterIndex.h"

#include <cstring>

void CPartyFormation::Reset() {
    std::memset(positions, 0xFF, sizeof positions);
    // 255 is above 15, so the end marker stands at entry 0 and the roster counts as empty.
    std::memset(roster, 0xFF, sizeof roster);
    std::memset(reserved, 0, sizeof reserved);
}

void CPartyFormation::Serialize(CArchive& ar) { SerializeFields(ar, positions, roster, reserved); }

bool CPartyFormation::IsValid() const {
    // Covers the positions alone; roster entries and repeated indices are not checked.
    for (std::int8_t p : positions)
        if (p < -1 || p > 15) return false;
    return true;
}

std::int32_t CPartyFormation::GetMember(std::int32_t pos) const {
    if (pos < 0 || pos >= kPositions) return -1;
    const std::int32_t index = positions[pos];
    return index >= 0 && index <= 15 ? index : -1;
}

std::int32_t CPartyFormation::GetMemberFamilyId(std::int32_t pos) const {
    const std::int32_t index = GetMember(pos);
    return index >= 0 ? CharacterIndexToFamilyId(static_cast<std::uint32_t>(index)) : -1;
}

bool CPartyFormation::AddMember(std::uint32_t index) {
    // The range test comes first, so the cast to a signed index cannot change the value.
    if (index > 15 || IsFull() || HasCharacter(static_cast<std::int32_t>(index))) return false;
    for (std::int8_t& p : positions) {
        // A stored value outside 0..15 counts as free, as in GetMember, so a position holding 20
        // is overwritten.
        if (p >= 0 && p <= 15) continue;
        p = static_cast<std::int8_t>(index);
        return true;
    }
    return false;
}

bool CPartyFormation::RemoveMemberAt(std::int32_t pos) {
    if (pos < 0 || pos >= kPositions) return false;
    // Closes the gap: {3, 5, 7, 2} with pos 1 becomes {3, 7, 2, 2}, and the repeated last slot is
    // then set to -1.
    for (std::int32_t i = pos; i + 1 < kPositions; ++i) positions[i] = positions[i + 1];
    positions[kPositions - 1] = -1;
    return true;
}

void CPartyFormation::ClearMembers() { std::memset(positions, 0xFF, sizeof positions); }

std::int32_t CPartyFormation::CountMembers() const {
    std::int32_t n = 0;
    for (std::int32_t pos = 0; pos < kPositions; ++pos) n += GetMember(pos) >= 0 ? 1 : 0;
    return n;
}

std::int32_t CPartyFormation::FindMember(std::int32_t index) const {
    if (index < 0 || index > 15) return -1;
    for (std::int32_t pos = 0; pos < kPositions; ++pos)
        if (GetMember(pos) == index) return pos;
    return -1;
}

std::int32_t CPartyFormation::GetRosterCount() const {
    for (std::int32_t i = 0; i < kRoster; ++i)
        if (roster[i] > 15) return i;
    return 0;
}

std::int32_t CPartyFormation::GetRosterEntry(std::int32_t i) const { return i >= 0 && i < GetRosterCount() ? roster[i] : -1; }

std::int32_t CPartyFormation::GetRosterFamilyId(std::int32_t i) const {
    const std::int32_t index = GetRosterEntry(i);
    return index >= 0 ? CharacterIndexToFamilyId(static_cast<std::uint32_t>(index)) : -1;
}

std::int32_t CPartyFormation::FindRosterIndex(std::int32_t index) const {
    const std::int32_t n = GetRosterCount();
    for (std::int32_t i = 0; i < n; ++i)
        if (roster[i] == index) return i;
    return -1;
}

bool CPartyFormation::AddToRoster(std::uint32_t index) {
    if (index > 15) return false;
    for (std::uint8_t& r : roster) {
        if (r <= 15) continue;
        r = static_cast<std::uint8_t>(index);
        return true;
    }
    return false;
}

bool CPartyFormation::RemoveRosterEntry(std::int32_t i) {
    const std::int32_t n = GetRosterCount();
    if (i < 0 || i >= n) return false;
    for (std::int32_t k = i; k + 1 < kRoster; ++k) roster[k] = roster[k + 1];
    // The shift leaves the last entry doubled; 255 here restores an end marker, without which
    // GetRosterCount returns 0.
    roster[kRoster - 1] = 0xFF;
    return true;
}
