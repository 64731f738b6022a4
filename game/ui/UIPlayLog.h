#pragma once
// The play log: what the adventure diary shows of the run. So far it holds the
// start-story request and the white-out flag that a movie ending in white leaves for
// the screen after it.
#include <cstdint>

class CUIPlayLog {
public:
    static CUIPlayLog* Create(); // the existing one when there is one
    static void Destroy();
    static CUIPlayLog* Get();

    bool IsWhiteOut() const { return m_whiteOut; }
    void SetWhiteOut(bool on) { m_whiteOut = on; }
    bool IsStartStoryRequested() const { return m_startStory; }
    void SetStartStoryRequest(bool on) { m_startStory = on; }

    // The battle the story runs next and the one that follows battle 68 (0..499, -1
    // none); how the camp was entered (1 a new adventure, 2 a loaded one, from the
    // diary) and the camp-side flag the story's stop reads.
    std::int32_t nextBattleId = -1;
    std::int32_t followBattleId = -1;
    std::uint32_t campEntryMode = 0;
    std::uint32_t campFlag = 0;

private:
    CUIPlayLog() = default;
    template <class T, class... Args>
    friend T* CreateHeapInstance(T*& slot, Args&&... args);

    bool m_whiteOut = false;
    bool m_startStory = false;
};
