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

private:
    CUIPlayLog() = default;
    template <class T, class... Args>
    friend T* CreateHeapInstance(T*& slot, Args&&... args);

    bool m_whiteOut = false;
    bool m_startStory = false;
};
