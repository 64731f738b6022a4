#include "game/battle/MonsterNames.h"

CMonsterNameMgr& CMonsterNameMgr::Get() {
    static CMonsterNameMgr manager;
    if (!manager.m_ready) manager.Reset();
    return manager;
}

void CMonsterNameMgr::Reset() {
    for (std::int16_t& line : m_lines) line = -1;
    m_ready = true;
}

std::int32_t CMonsterNameMgr::GetLine(std::uint32_t slot) const { return slot < kSlots ? m_lines[slot] : -1; }

std::int32_t CMonsterNameMgr::AssignLine(std::uint32_t slot) {
    if (slot >= kSlots) return -1;
    if (m_lines[slot] >= 0 && m_lines[slot] < kLines) return m_lines[slot];
    bool taken[kLines] = {};
    for (const std::int16_t line : m_lines) {
        if (line >= 0 && line < kLines) taken[line] = true;
    }
    for (std::int32_t line = 0; line < kLines; ++line) {
        if (taken[line]) continue;
        m_lines[slot] = static_cast<std::int16_t>(line);
        return line;
    }
    return -1;
}

void CMonsterNameMgr::ReleaseLine(std::uint32_t slot) {
    if (slot < kSlots) m_lines[slot] = -1;
}
