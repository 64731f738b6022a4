#pragma once
// The actors' requests for the battle HUD's talk window: a player actor's motion node
// shows a game text in it or closes it. The actors' update jobs make those requests off
// the stepping thread while the HUD steps there, so they wait here, in arrival order,
// until the HUD's own step applies them. A full queue drops the newest request.
#include <cstdint>
#include <mutex>

class CTalkWindow;

class CHudTalkRequests {
public:
    static constexpr std::uint32_t kCapacity = 8;
    // Wrapping width of the window's lines in glyph units: the battle HUD's own.
    static constexpr float kWrapUnits = 31.0f;

    bool PushShow(std::int32_t speaker, std::int32_t textId, bool interactive, float speed);
    bool PushClose();
    // Every waiting request applied to the window in order (dropped without one); the
    // number of texts shown.
    std::uint32_t Apply(CTalkWindow* window);
    // Empties the queue and its count of dropped requests.
    void Clear();
    std::uint32_t GetDropped() const;

private:
    struct SRequest {
        bool close;
        std::int32_t speaker;
        std::int32_t textId;
        bool interactive;
        float speed;
    };
    bool Push(const SRequest& request);

    mutable std::mutex m_mutex;
    SRequest m_requests[kCapacity] = {};
    std::uint32_t m_head = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_dropped = 0;
};

// The scene's queue, which the battle action world's talk sinks fill while installed.
CHudTalkRequests& GetHudTalkRequests();
void InstallHudTalkSinks();
void RemoveHudTalkSinks();
