#include "game/battle/scene/HudTalkRequests.h"

#include "game/battle/BattleActionWorld.h"
#include "game/data/GameTextSet.h"
#include "game/ui/TalkWindow.h"

namespace {

CHudTalkRequests g_hudTalkRequests;

void QueueTalkShow(std::int32_t speaker, std::int32_t textId, bool interactive, float speed) {
    (void)g_hudTalkRequests.PushShow(speaker, textId, interactive, speed);
}
void QueueTalkClose() { (void)g_hudTalkRequests.PushClose(); }

} // namespace

bool CHudTalkRequests::Push(const SRequest& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_count == kCapacity) {
        ++m_dropped;
        return false;
    }
    m_requests[(m_head + m_count) % kCapacity] = request;
    ++m_count;
    return true;
}

bool CHudTalkRequests::PushShow(std::int32_t speaker, std::int32_t textId, bool interactive, float speed) {
    return Push({false, speaker, textId, interactive, speed});
}

bool CHudTalkRequests::PushClose() { return Push({true, -1, -1, false, 1.0f}); }

std::uint32_t CHudTalkRequests::Apply(CTalkWindow* window) {
    SRequest taken[kCapacity];
    std::uint32_t count = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (; count < m_count; ++count) taken[count] = m_requests[(m_head + count) % kCapacity];
        m_head = 0;
        m_count = 0;
    }
    if (window == nullptr) return 0;
    std::uint32_t shown = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const SRequest& r = taken[i];
        if (r.close) {
            window->Close();
            continue;
        }
        // The text is read here, on the HUD's thread; a row the table lacks shows an
        // empty page, as the game text it names is empty.
        const char* text = r.textId >= 0 ? GetGameText(static_cast<std::uint32_t>(r.textId)) : nullptr;
        // No name plate, no blip or talk motion, typed out, the battle HUD's wrap.
        window->ShowMessage(r.speaker, text != nullptr ? text : "", r.interactive ? 1 : 0, 0, 0, 0xFFFFFFFFu,
                            0xFFFFFFFFu, 0, r.speed, 0, kWrapUnits, 0, 0);
        ++shown;
    }
    return shown;
}

void CHudTalkRequests::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_head = 0;
    m_count = 0;
    // The count the battle's end logs is the battle's own.
    m_dropped = 0;
}

std::uint32_t CHudTalkRequests::GetDropped() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}

CHudTalkRequests& GetHudTalkRequests() { return g_hudTalkRequests; }

void InstallHudTalkSinks() {
    g_hudTalkRequests.Clear();
    CBattleActionWorld::SetTalkWindowSinks(&QueueTalkShow, &QueueTalkClose);
}

void RemoveHudTalkSinks() {
    CBattleActionWorld::SetTalkWindowSinks(nullptr, nullptr);
    g_hudTalkRequests.Clear();
}
