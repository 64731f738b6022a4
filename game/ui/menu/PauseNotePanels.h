#pragma once
// The notes beside the pause screen's command list: in a battle the current battle
// note the event paragraphs chose, in the camp and towns a heading and the note of the
// current story progress step. Plain members of the pause screen's window: it resets
// them when it is prepared and gives them their values when the pause screen opens.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

// The battle paragraphs' note index (0..99), which the battle scene installs while its
// paragraph manager exists.
class IBattleNoteSource {
public:
    virtual std::uint32_t GetBattleNoteIndex() const = 0;

protected:
    ~IBattleNoteSource() = default;
};
// Null removes the source; it must outlive its installation.
void SetBattleNoteSource(const IBattleNoteSource* source);
const IBattleNoteSource* GetBattleNoteSource();

class CUIBattleNotePanel {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kGlyphs = 207;

    void Reset();
    void Set(std::uint32_t scenarioId) { m_scenarioId = scenarioId; }
    std::uint32_t GetScenarioId() const { return m_scenarioId; }
    // Only for a scenario whose record is of kind 1; the bar, the note, the icon.
    void Draw();
    // The note row's text of the current note index; the empty text without the
    // paragraphs or for an index above 99.
    static const char* NoteText();

    CPrimStretch3 bar;
    CPrimSprt glyphs[kGlyphs];
    CPrimSprt icon;
    float position[2] = {0.0f, 0.0f};

private:
    std::uint32_t m_scenarioId = kNone;
};

class CUIProgressNotePanel {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kHeadingGlyphs = 90;

    void Reset();
    void Set(std::uint32_t step) { m_step = step; }
    std::uint32_t GetStep() const { return m_step; }
    // Nothing for a step above 99. The body borrows its glyphs from the frame's
    // primitive pool and is left out for the frame when the pool cannot give them.
    void Draw();
    const CPrimSprt* GetBody(std::uint32_t* count) const {
        *count = m_bodyCount;
        return m_body;
    }

    CPrimStretch9 box;
    CPrimStretch3 bar;
    CPrimSprt heading[kHeadingGlyphs];
    float position[2] = {0.0f, 0.0f};

private:
    CPrimSprt* m_body = nullptr;
    std::uint32_t m_bodyCount = 0;
    std::uint32_t m_step = kNone;
};
