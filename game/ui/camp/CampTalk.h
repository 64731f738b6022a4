#pragma once
// The camp's three small conversations, each run by the camp main screen through its
// message window and yes/no window: the departure prompt at the edge of the field, the
// talk with a character the town rules give lines to, and the music box. Each writes
// the state it wants and switches at the start of its next update; the yes/no answer
// (0 yes, 1 no, -1 cancel: cancel counts as no) reaches the controller that asked.
#include "game/ui/UiNone.h"

#include <cstdint>

class CTalkWindow;
class CUITalkYesNoWnd;

// The town rules' side of a character talk, which a higher layer installs (the town
// manager lives above the camp). Without it a talk fails to start.
class ICampConversation {
public:
    // Records the unit and the flag and evaluates the conversation rules; false when
    // no conversation started (the failure is then reported by GetNoEvent).
    virtual bool SelectUnit(std::uint32_t unitSlot, std::uint8_t flag) = 0;
    // Lines up the unit's conversation without evaluating the rules (the shrine's
    // keeper); false when nothing was lined up.
    virtual bool StartTalkList(std::uint32_t /*unitSlot*/, std::uint8_t /*pickFlag*/) { return false; }
    // The line at the cursor, the one after it; -1 outside the list.
    virtual std::int32_t GetCurrentTalk() const = 0;
    virtual std::int32_t PeekNextTalk() const = 0;
    // 0 battle scenario, 1 battle generic, 2 camp scenario, 3 camp generic talk.
    virtual std::int32_t GetTalkCategory() const = 0;
    virtual void NextTalk() = 0;
    // A question follows the lines.
    virtual bool GetTalkFlag() const = 0;
    virtual bool GetNoEvent() const = 0;
    // The rules' answer to the question: 1 goes on with new lines.
    virtual std::int32_t ChooseForUnit(std::uint32_t unitSlot, bool yes) = 0;
    virtual void ResetTalkList() = 0;

protected:
    ~ICampConversation() = default;
};
void SetCampConversation(ICampConversation* conversation);
ICampConversation* GetCampConversation();

// A camp music's name: game text 2630 + id for ids up to 239, else empty.
const char* GetMusicName(std::int32_t musicId);

// What the controllers share: the windows they borrow, the state switch, the question.
class CCampTalkBase {
public:
    static constexpr std::uint32_t kNoUnit = Ui::kNoUnitSlot;
    static constexpr std::int32_t kYes = 0;

    std::int32_t GetState() const { return m_state; }
    std::int32_t GetNextState() const { return m_nextState; }
    std::uint32_t GetStateTimer() const { return m_stateTimer; }

protected:
    explicit CCampTalkBase(std::int32_t closed) : m_state(closed), m_nextState(closed) {}
    void Attach(CTalkWindow* message, CUITalkYesNoWnd* yesNo, void (*onAnswer)(void* self));
    // True when a requested state was entered at this update.
    bool SwitchState();
    void AdvanceTimer() { m_stateTimer += m_switched ? 0u : StepFrames(); }
    void Ask();
    void Answered();
    void CloseWindows();
    void Show(std::int32_t speaker, const char* text, bool waitForConfirmation, bool newPage, bool showName);
    bool IsTextComplete() const;
    bool IsConfirmed() const;
    std::int32_t TakeAnswer() const;
    static std::uint32_t StepFrames();

    std::int32_t m_state;
    std::int32_t m_nextState;
    std::uint32_t m_stateTimer = 0;
    bool m_switched = false;
    CTalkWindow* m_message = nullptr;
    CUITalkYesNoWnd* m_yesNo = nullptr;
};

class CCampDeparturePrompt : public CCampTalkBase {
public:
    static constexpr std::int32_t kClosed = 8;
    static constexpr float kExitX = 9600.0f, kExitZ = 15000.0f;
    static constexpr float kExitReach = 100.0f;
    static constexpr std::uint32_t kWalkBackFrames = 300;

    CCampDeparturePrompt() : CCampTalkBase(kClosed) {}
    void Open(CTalkWindow* message, CUITalkYesNoWnd* yesNo, bool ask, std::uint32_t speakerUnit);
    void Update();
    void Close();
    void Reset();
    void OnAnswer(std::int32_t answer);

    bool IsDone() const { return m_done != 0; }
    bool GetAnswer() const { return m_answer != 0; }

private:
    void Enter();
    void TurnSpeaker() const;
    bool IsLeaderAtExit() const;

    std::uint8_t m_done = 0;
    std::uint8_t m_answer = 0;
    std::uint32_t m_speakerUnit = kNoUnit;
};

class CCampCharacterTalk : public CCampTalkBase {
public:
    static constexpr std::int32_t kClosed = 4;
    static constexpr std::int32_t kNoSpeaker = 16;

    CCampCharacterTalk() : CCampTalkBase(kClosed) {}
    void Open(CTalkWindow* message, CUITalkYesNoWnd* yesNo, std::int32_t familyId, std::uint32_t unit);
    void Update();
    void Close();
    void Reset();
    void OnAnswer(std::int32_t answer);
    // Where the talk names the camp's talk unit (the unit the speaking character stands
    // in); null: nobody listens.
    void SetConversationUnitSink(void* camp, void (*setUnit)(void* camp, std::uint32_t unit)) {
        m_camp = camp;
        m_setConversationUnit = setUnit;
    }

    std::int32_t GetLineStatus() const { return m_lineStatus; }
    std::int32_t GetFamilyId() const { return m_familyId; }

private:
    void ShowNextLine();

    std::int32_t m_familyId = -1;
    std::uint32_t m_partnerUnit = kNoUnit;
    std::int32_t m_lineStatus = -1;
    // The previous line's speaker (-2 before the first) and the failed start's
    // alternation: one empty line, then the end.
    std::int32_t m_lastSpeaker = -2;
    bool m_failureShown = false;
    void* m_camp = nullptr;
    void (*m_setConversationUnit)(void* camp, std::uint32_t unit) = nullptr;
};

class CCampMusicBoxTalk : public CCampTalkBase {
public:
    static constexpr std::int32_t kClosed = 5;
    static constexpr std::int32_t kDefaultMusic = 24;
    static constexpr std::int32_t kNoMusic = 240;

    CCampMusicBoxTalk() : CCampTalkBase(kClosed) {}
    void Open(CTalkWindow* message, CUITalkYesNoWnd* yesNo);
    void Update();
    void Close();
    void Reset();
    void OnAnswer(std::int32_t answer);

    bool IsDone() const { return m_done != 0; }
    // The camp music word after one switch: scenario 0's music and music 24 take turns.
    static std::int32_t NextCampMusic(std::int32_t current, std::int32_t scenarioMusic);

private:
    void Enter();

    std::uint8_t m_done = 0;
};
