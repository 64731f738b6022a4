#pragma once
// The battle talk queue: up to 30 talks played one after the other. The first entry
// waits for the voice channel, starts its voice, hands its text to the message panel,
// waits for the panel and closes it; talks queued as a chain follow the talk tables'
// next-talk links.
#include <cstdint>

class IParagraphPresenter;

struct CTalkEntry {
    // -1 idle, 0 queued, 1 voice started, 2 text shown, 3 closing, 4 done.
    std::int32_t state = -1;
    std::int32_t timer = 0;
    std::uint8_t voiceStarted = 0;
    std::int32_t kind = -1;
    std::int32_t id = -1;

    bool IsActive() const { return state >= 0 && state <= 2; }
    bool IsDone() const { return state == 4; }
};

class CTalkQueue {
public:
    static constexpr std::uint32_t kCapacity = 30;
    // Frames a talk waits for a busy voice channel or an unfinished panel.
    static constexpr std::int32_t kTimeOut = 300;

    void SetPresenter(IParagraphPresenter* presenter) { m_presenter = presenter; }
    // Advances the first entry by one step of frameStep sixtieths; logStyle sends the
    // talk to the message log instead of the talk window.
    void Update(std::int32_t frameStep, bool logStyle);
    void Clear();
    void StopCurrent();

    bool IsEmpty() const { return m_count == 0; }
    bool IsFull() const { return m_count >= kCapacity; }
    std::uint32_t GetCount() const { return m_count; }
    const CTalkEntry& GetEntry(std::uint32_t index) const { return index < m_count ? m_entries[index] : m_idle; }
    bool IsHeadActive() const { return m_count != 0 && m_entries[0].IsActive(); }
    bool IsHeadVoicePlaying() const;
    bool Append(std::int32_t kind, std::int32_t id);
    // The presenter installed, or the neutral one.
    const IParagraphPresenter& GetPresenterForLookup() const;

private:
    void RemoveFirst();

    IParagraphPresenter* m_presenter = nullptr;
    CTalkEntry m_entries[kCapacity];
    std::uint32_t m_count = 0;
    CTalkEntry m_idle;
};

// Queues the talk and the talks it links to. False only when the queue is full when
// called; the walk stops at a repeated id, a missing talk, a negative link and at a
// queue that filled up on the way.
bool QueueTalkChain(CTalkQueue& queue, std::int32_t kind, std::int32_t id);
