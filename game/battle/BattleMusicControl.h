#pragma once
// The battle's one request of a change of background music, carried out once per
// battle step: several requests in a step collapse into the last.
#include <cstdint>

class CBattleMusicControl {
public:
    static constexpr std::uint32_t kNoMusic = 100;

    // What a saved battle keeps of the record.
    struct SRecord {
        std::int32_t displayValue = -1;
        std::uint16_t musicId = 0;
        std::uint8_t mode = 0;
    };

    CBattleMusicControl() { Reset(); }
    void Reset() {
        m_pendingMusic = kNoMusic;
        m_displayValue = -1;
        m_mode = 0;
    }
    void Request(std::uint32_t musicId) { m_pendingMusic = musicId; }
    std::uint32_t ClearToZero() {
        m_pendingMusic = 0;
        return 0;
    }
    std::uint32_t GetPendingMusic() const { return m_pendingMusic; }
    std::int32_t GetDisplayValue() const { return m_displayValue; }
    // Modes 0..2; any other stores 0. The stored mode.
    std::uint32_t SetMode(std::int32_t mode) {
        m_mode = mode >= 0 && mode < 3 ? static_cast<std::uint32_t>(mode) : 0u;
        return m_mode;
    }
    bool IsMode1() const { return m_mode == 1; }
    std::uint32_t GetMode() const { return m_mode; }
    static std::uint32_t GetMaxMode() { return 2; }
    // The music id is the battle sound manager's current music (left as it was without
    // one); a loaded record's music becomes the pending request.
    void Save(SRecord* record) const;
    void Load(const SRecord* record);
    // Starts the pending music (the battle sound manager's override music, below 240,
    // wins) and records it as the battle's current music; the music started, or 100.
    std::uint32_t Update();

private:
    std::uint32_t m_pendingMusic = kNoMusic;
    std::int32_t m_displayValue = -1;
    std::uint32_t m_mode = 0;
};
