/*
 * Carries one pending music request per battle to the sound system, and moves the request, the
 * mode and the display value to and from a saved record. Load only queues the saved music; the
 * next Update starts it.
 */
#include "game/battle/BattleMusicControl.h"

#include "game/sound/BGMPlay.h"
#include "game/sound/BattleSoundManager.h"

void CBattleMusicControl::Save(SRecord* record) const {
    if (record == nullptr) return;
    record->displayValue = m_displayValue;
    record->mode = static_cast<std::uint8_t>(m_mode);
    if (const CBattleSoundManager* sound = GetBattleSoundManager())
        record->musicId = static_cast<std::uint16_t>(sound->GetCurrentBGM());
}

void CBattleMusicControl::Load(const SRecord* record) {
    if (record == nullptr) return;
    m_displayValue = record->displayValue;
    m_pendingMusic = record->musicId;
    m_mode = record->mode < 3 ? record->mode : 0u;
}

std::uint32_t CBattleMusicControl::Update() {
    // An override counts only while a request is pending: with music 12 waiting and an override of
    // 150, 150 starts; with nothing waiting, the override is not asked for.
    if (m_pendingMusic >= kNoMusic) return kNoMusic;
    CBattleSoundManager* sound = GetBattleSoundManager();
    std::uint32_t music = m_pendingMusic;
    if (sound != nullptr && sound->GetBattleBGM() < 240) music = sound->GetBattleBGM();
    RequestBGM(music, 0.4975f, true, true, false, nullptr);
    if (sound != nullptr) sound->SetCurrentBGM(music);
    m_pendingMusic = kNoMusic;
    return music;
}
