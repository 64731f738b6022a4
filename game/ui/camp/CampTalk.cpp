/*
 * Runs three small dialogue state machines over a message window and a yes/no window that they
 * borrow. Open attaches the windows and requests a first state; each Update then enters the
 * requested state, polls the text box or the timer, and requests the next one for the following
 * Update. The yes/no answer comes in from outside Update, through the callback given to Attach,
 * and is dropped unless the controller is in its asking state. The character talk also draws its
 * lines and the verdict on an answer from the installed conversation interface, and treats a
 * missing one as a failed start.
 */
#include "game/ui/camp/CampTalk.h"

#include "engine/math/MathScalar.h"
#include "game/action/core/ActorCommandInterface.h"
#include "game/action/core/ActorQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/PlayerManager.h"
#include "game/data/BattleFixData.h"
#include "game/data/CharacterFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/TalkFixData.h"
#include "game/sound/BattleSoundManager.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "source/system/CheckedFormat.h"
#include "source/system/FrameStep.h"

#include <cmath>

namespace {

// Not owned; null until SetCampConversation is called, so each user here tests it first.
ICampConversation* g_campConversation = nullptr;

constexpr std::uint32_t kCampTalkTexts = 3; // the extra text table of camp talks
constexpr std::uint32_t kCampTalkRecords = 3;
constexpr float kCampTalkWidthUnits = 31.0f;
constexpr std::int32_t kLastPlayedVoice = 3264;
constexpr std::uint32_t kMusicNameRow = 2630;
constexpr std::uint32_t kMusicBoxQuestionRow = 4109, kMusicBoxChosenRow = 4110;
constexpr std::uint32_t kCampMusicTextBytes = 256;
const char kCampEmptyText[] = "";

// The character id a camp talk record speaks as; -1 without a record.
std::int32_t CampTalkSpeaker(std::int32_t talk) {
    const CTalkFixDataCommon* record = GetTalkRecord(kCampTalkRecords, talk);
    return record != nullptr ? record->GetActiveSpeakerId() : -1;
}

// A missing battle and the kNoUnit slot both come back as null, so callers need a single test.
const CArmy* CampTalkArmy(std::uint32_t unit) {
    const CBattle* battle = CBattle::GetInstance();
    return battle != nullptr && unit < CCampTalkBase::kNoUnit ? battle->GetArmyOrNull(unit) : nullptr;
}

// Without a player manager the result is kNoUnit, which CampTalkArmy turns into null.
std::uint32_t CampLeaderUnit() {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    return players != nullptr ? players->GetPlayerArmy(0, 0) : CCampTalkBase::kNoUnit;
}

// A bag filled exactly to its capacity is not over the limit.
bool IsBagOverLimit(const CBagSaveData& bag) { return bag.CountItems() > bag.GetUsableCapacity(); }

// Flags are packed 32 to a word: flag 40 is bit 8 of word 1. Numbers from 256 up, or no current
// save, read as not set.
bool IsGameFlagSet(std::uint32_t flag) {
    const CGameSaveData* data = GetCurrentGameData();
    return data != nullptr && flag < 256 && (data->flagWords3388[flag / 32] >> (flag % 32) & 1u) != 0;
}

} // namespace

void SetCampConversation(ICampConversation* conversation) { g_campConversation = conversation; }
ICampConversation* GetCampConversation() { return g_campConversation; }

// Never returns null, so the result can go straight into a format argument.
const char* GetMusicName(std::int32_t musicId) {
    if (musicId < 0 || musicId > 239) return kCampEmptyText;
    const char* name = GameTextSet().GetGameText(kMusicNameRow + static_cast<std::uint32_t>(musicId));
    return name != nullptr ? name : kCampEmptyText;
}

// --- shared steps ------------------------------------------------------------------

std::uint32_t CCampTalkBase::StepFrames() { return GetFrameStep(); }

// The controller itself is registered as the callback's context. The windows stay borrowed until
// CloseWindows or Reset drops the pointers.
void CCampTalkBase::Attach(CTalkWindow* message, CUITalkYesNoWnd* yesNo, void (*onAnswer)(void* self)) {
    m_message = message;
    m_yesNo = yesNo;
    if (m_yesNo != nullptr) m_yesNo->SetNotify(this, onAnswer);
}

// m_switched stays set for the whole update that enters a state, which keeps AdvanceTimer from
// counting that update. Requesting the state already active is no switch, so its entry step does
// not run again.
bool CCampTalkBase::SwitchState() {
    m_switched = m_nextState != m_state;
    if (m_switched) {
        m_state = m_nextState;
        m_stateTimer = 0;
    }
    return m_switched;
}

// The cursor is put on value 1 (no) first, so a hasty confirmation does not pick yes. A window
// that is already registered is not opened again, but still gets the focus.
void CCampTalkBase::Ask() {
    if (m_yesNo == nullptr) return;
    m_yesNo->SelectValue(1);
    if (!m_yesNo->CUIWindow::IsRegistered()) m_yesNo->Open(true, false);
    m_yesNo->CUIWindow::SetInputFocus(true);
}

void CCampTalkBase::Answered() {
    if (m_yesNo == nullptr) return;
    m_yesNo->CUIWindow::SetInputFocus(false);
    if (m_yesNo->CUIWindow::IsRegistered()) m_yesNo->Open(false, false);
}

// The callback is removed before the pointers are dropped, so a later answer cannot reach a
// controller that has finished. The yes/no window is not closed here; Answered does that. A second
// call finds both pointers null and does nothing.
void CCampTalkBase::CloseWindows() {
    if (m_message != nullptr) {
        m_message->textBox.Clear();
        if (m_message->state >= CTalkWindow::kOpening && m_message->state <= CTalkWindow::kClosing)
            m_message->state = CTalkWindow::kClosing;
    }
    if (m_yesNo != nullptr) m_yesNo->SetNotify(nullptr, nullptr);
    m_message = nullptr;
    m_yesNo = nullptr;
}

void CCampTalkBase::Show(std::int32_t speaker, const char* text, bool waitForConfirmation, bool newPage,
                         bool showName) {
    if (m_message == nullptr) return;
    m_message->ShowMessage(speaker, text != nullptr ? text : kCampEmptyText, waitForConfirmation ? 1 : 0,
                           newPage ? 1 : 0, showName ? 1 : 0, 0, 0, 0, 1.0f, 0, kCampTalkWidthUnits, 0, 0);
}

// Without a message window this and IsConfirmed stay false, so a state that waits on text does not
// move on.
bool CCampTalkBase::IsTextComplete() const { return m_message != nullptr && m_message->textBox.pageDone != 0; }
bool CCampTalkBase::IsConfirmed() const { return m_message != nullptr && m_message->textBox.advanced != 0; }
// No window gives -1, which OnAnswer handles like any answer other than kYes.
std::int32_t CCampTalkBase::TakeAnswer() const { return m_yesNo != nullptr ? m_yesNo->result : -1; }

// --- departure prompt --------------------------------------------------------------

void CCampDeparturePrompt::Open(CTalkWindow* message, CUITalkYesNoWnd* yesNo, bool ask, std::uint32_t speakerUnit) {
    // The lambda captures nothing, so it converts to the plain function pointer Attach takes.
    // Attach passes itself as a CCampTalkBase pointer, so the cast back relies on that base lying
    // at the start of the object.
    Attach(message, yesNo, [](void* self) {
        auto* prompt = static_cast<CCampDeparturePrompt*>(self);
        prompt->OnAnswer(prompt->TakeAnswer());
    });
    m_speakerUnit = speakerUnit;
    // Cleared at once, so the caller cannot read the result of an earlier prompt.
    m_done = m_answer = 0;
    const CGameSaveData* data = GetCurrentGameData();
    const bool overLimit = data != nullptr && (IsBagOverLimit(data->materialBag) || IsBagOverLimit(data->equipmentBag));
    // State 0 leads to the question, 2 gives a message without asking, and 3 gives the over-limit
    // message in place of the question. With ask false the bags do not matter, and without save
    // data they count as within the limit.
    m_nextState = !ask ? 2 : (overLimit ? 3 : 0);
}

// Runs once per state, from the update that switches into it. States 4 and 6 to 8 have no entry
// step.
void CCampDeparturePrompt::Enter() {
    switch (m_state) {
    case 0: Show(CampTalkSpeaker(0), GameTextSet().GetExtraText(kCampTalkTexts, 0), false, true, true); break;
    case 1: Ask(); break;
    case 2: Show(CampTalkSpeaker(1), GameTextSet().GetExtraText(kCampTalkTexts, 1), false, true, true); break;
    // Row 70 is spoken by the speaker of record 0, the same one who would have asked the question.
    case 3: Show(CampTalkSpeaker(0), GameTextSet().GetExtraText(kCampTalkTexts, 70), true, true, true); break;
    case 5:
        if (m_message != nullptr) {
            m_message->textBox.Clear();
            // The window starts closing but stays attached, because the prompt runs on until state
            // 6.
            if (m_message->state != CTalkWindow::kIdle) m_message->state = CTalkWindow::kClosing;
        }
        break;
    default: break;
    }
}

// Yes runs 0, 1, 6, closed; no runs 0, 1, 5, 6, closed; the two plain messages run 2 or 3, then 5,
// 6, closed. State 1 has no case because OnAnswer moves it on.
void CCampDeparturePrompt::Update() {
    if (SwitchState()) Enter();
    switch (m_state) {
    case 0:
        TurnSpeaker();
        if (IsTextComplete()) m_nextState = 1;
        break;
    case 2:
    case 3:
        if (IsConfirmed()) m_nextState = 5;
        break;
    case 5:
        // The camp walks the leader back out of the region meanwhile; a blocked leader
        // still lets the prompt end.
        if (IsLeaderAtExit() || m_stateTimer >= kWalkBackFrames) m_nextState = 6;
        break;
    case 6:
        // Done is raised while the state is still 6; kClosed is entered by the next update.
        m_done = 1;
        m_nextState = kClosed;
        break;
    default: break;
    }
    AdvanceTimer();
}

void CCampDeparturePrompt::OnAnswer(std::int32_t answer) {
    if (m_state != 1) return;
    if (answer == kYes) {
        m_answer = 1;
        // Yes skips state 5, so there is no wait for the leader to walk back.
        m_nextState = 6;
    } else {
        m_nextState = 5;
    }
    Answered();
}

void CCampDeparturePrompt::TurnSpeaker() const {
    // Kept from the first use, as the step was when the camp began.
    static const float kTurnStep = 0.10471976f * static_cast<float>(StepFrames());
    const CArmy* leader = CampTalkArmy(CampLeaderUnit());
    const CArmy* speaker = CampTalkArmy(m_speakerUnit);
    // The speaker must have an actor, since its position and yaw are read and written through one;
    // the leader may be a plain army position.
    if (leader == nullptr || speaker == nullptr || !speaker->IsActorBacked()) return;
    const std::int32_t actor = speaker->GetActorId();
    const Vector4 at = GetActorPosition(actor);
    const Vector4& target = leader->IsActorBacked() ? GetActorPosition(leader->GetActorId()) : leader->GetPosition();
    const float yaw = GetActorYaw(actor);
    // The loops below bring the difference into the half-open range from -pi to pi, so the speaker
    // takes the shorter way: from yaw -170 degrees to a target at 170 the raw 340 becomes -20.
    float turn = Atan2Wrapped(target.x - at.x, target.z - at.z) - yaw;
    while (turn > mathconst::kPi) turn -= mathconst::kTwoPi;
    while (turn <= -mathconst::kPi) turn += mathconst::kTwoPi;
    // At a step of 1 those -20 degrees are cut to -6, and the rest follows in later updates.
    turn = std::fmax(-kTurnStep, std::fmin(kTurnStep, turn));
    SetActorLocation(actor, at, yaw + turn);
}

// Measures on the ground plane, ignoring height, and compares squares to avoid a root. A leader 60
// off in x and 80 in z gives 3600 + 6400 = 10000, which still counts as arrived. Without a leader
// it stays false and the timer ends state 5.
bool CCampDeparturePrompt::IsLeaderAtExit() const {
    const CArmy* leader = CampTalkArmy(CampLeaderUnit());
    if (leader == nullptr) return false;
    const Vector4& p = leader->IsActorBacked() ? GetActorPosition(leader->GetActorId()) : leader->GetPosition();
    const float dx = p.x - kExitX, dz = p.z - kExitZ;
    return dx * dx + dz * dz <= kExitReach * kExitReach;
}

// m_done and m_answer survive, so the result can still be read until the next Open or Reset.
void CCampDeparturePrompt::Close() { CloseWindows(); }

// Forgets the windows without touching them, unlike Close. Both states become kClosed together, so
// the next Update sees no switch.
void CCampDeparturePrompt::Reset() {
    m_state = m_nextState = kClosed;
    m_stateTimer = 0;
    m_done = m_answer = 0;
    m_speakerUnit = kNoUnit;
    m_message = nullptr;
    m_yesNo = nullptr;
}

// --- character talk ----------------------------------------------------------------

void CCampCharacterTalk::Open(CTalkWindow* message, CUITalkYesNoWnd* yesNo, std::int32_t familyId,
                              std::uint32_t unit) {
    Attach(message, yesNo, [](void* self) {
        auto* talk = static_cast<CCampCharacterTalk*>(self);
        talk->OnAnswer(talk->TakeAnswer());
    });
    m_familyId = familyId;
    m_partnerUnit = unit;
    m_lineStatus = 0;
    // No line has speaker -2, not even one without a record (-1), so the first line starts a new
    // page.
    m_lastSpeaker = -2;
    m_failureShown = false;
    // Must come before the first ShowNextLine, which reads the list lined up here. The return
    // value is not needed, as a failed start is noticed there through GetNoEvent.
    if (ICampConversation* conversation = GetCampConversation()) conversation->SelectUnit(unit, 1);
    m_nextState = 0;
}

void CCampCharacterTalk::Update() {
    // Covers the first line and also the return from the question, when a yes or no has brought
    // new lines.
    if (SwitchState() && m_state == 0) ShowNextLine();
    switch (m_state) {
    case 0:
        // The m_switched test keeps the entering update from showing two lines.
        if (!m_switched && IsConfirmed()) ShowNextLine();
        // ShowNextLine may just have requested the question; ending the talk must not overwrite
        // that request.
        if (m_lineStatus == -1 && m_nextState != 2) m_nextState = 1;
        break;
    case 1: m_nextState = kClosed; break;
    default: break;
    }
    AdvanceTimer();
}

// Shows the line at the cursor and moves the cursor on. Once the list is used up it asks the
// question if there is one, shows a single empty line if the talk never started, or leaves
// m_lineStatus at -1 so that Update ends the talk.
void CCampCharacterTalk::ShowNextLine() {
    ICampConversation* conversation = GetCampConversation();
    const CAllFamilyData* families = CAllFamilyData::GetInstance();
    const std::int32_t mapped = families != nullptr && m_familyId >= 0 && m_familyId <= 99
                                    ? families->GetNamedIndex(m_familyId)
                                    : -1;
    const bool nameable = mapped >= 0;

    const char* text = nullptr;
    // This speaker remains only for the empty line of a failed start; a real line replaces it with
    // its record's speaker.
    std::int32_t speaker = nameable ? mapped : kNoSpeaker;
    bool wait = false;
    const std::int32_t line = conversation != nullptr ? conversation->GetCurrentTalk() : -1;
    if (line >= 0) {
        const std::int32_t kind = conversation->GetTalkCategory();
        text = GameTextSet().GetExtraText(static_cast<std::uint32_t>(kind), line);
        const CTalkFixDataCommon* record = GetTalkRecord(static_cast<std::uint32_t>(kind), line);
        speaker = record != nullptr ? record->GetActiveSpeakerId() : -1;
        // Read before NextTalk moves the cursor; afterwards it would describe the wrong line.
        wait = conversation->PeekNextTalk() >= 0;
        if (record != nullptr && record->GetVoiceId() >= 0 && record->GetVoiceId() <= kLastPlayedVoice)
            BattleSoundPlayVoice(static_cast<std::uint32_t>(record->GetVoiceId()));
        conversation->NextTalk();
    } else {
        m_lineStatus = -1;
    }

    // Returning without Show leaves the last line standing in the message window while the
    // question is open.
    if (m_lineStatus == -1 && conversation != nullptr && conversation->GetTalkFlag()) {
        Ask();
        m_nextState = 2;
        return;
    }
    // On a failed start the first pass flips the flag to true and shows the empty line with status
    // 0; the confirmation brings a second pass, which flips it back and returns with status -1.
    if (line < 0 && (conversation == nullptr || conversation->GetNoEvent())) {
        // A talk that could not start says one empty line, then ends.
        m_failureShown = !m_failureShown;
        if (!m_failureShown) return;
        text = kCampEmptyText;
        m_lineStatus = 0;
    }
    if (text == nullptr) return;

    // Consecutive lines of one speaker continue on the same page.
    const bool newPage = speaker != m_lastSpeaker;
    m_lastSpeaker = speaker;
    bool showName = nameable && speaker >= 0 && speaker <= 99;
    // These two speakers stay unnamed until game flag 4 is set.
    if (speaker == 44 || speaker == 45) showName = showName && IsGameFlagSet(4);
    const CBattle* battle = CBattle::GetInstance();
    if (battle != nullptr && speaker >= 0 && speaker <= 99 && m_setConversationUnit != nullptr) {
        const std::uint32_t leader = CampLeaderUnit();
        std::uint32_t unit = battle->GetFamilyUnitSlot(static_cast<std::uint32_t>(speaker));
        // When the leader speaks, the camp is told the partner's unit instead.
        if (unit == leader) unit = m_partnerUnit;
        if (unit < kNoUnit) m_setConversationUnit(m_camp, unit);
    }
    Show(speaker, text, wait, newPage, showName);
}

void CCampCharacterTalk::OnAnswer(std::int32_t answer) {
    if (m_state != 2) return;
    ICampConversation* conversation = GetCampConversation();
    const std::int32_t result = conversation != nullptr ? conversation->ChooseForUnit(m_partnerUnit, answer == kYes) : -1;
    if (result == 1) {
        m_nextState = 0;
        // Without this the old -1 would make Update end the talk right after the first new line.
        m_lineStatus = 0;
    } else {
        m_nextState = 1;
    }
    Answered();
}

// The rules' list is reset too, so no lines are left over for the next talk.
void CCampCharacterTalk::Close() {
    CloseWindows();
    m_lineStatus = -1;
    m_familyId = -1;
    if (ICampConversation* conversation = GetCampConversation()) conversation->ResetTalkList();
}

// The unit sink stays installed, and Open sets m_lastSpeaker and m_failureShown anew.
void CCampCharacterTalk::Reset() {
    m_state = m_nextState = kClosed;
    m_stateTimer = 0;
    m_familyId = -1;
    m_partnerUnit = kNoUnit;
    m_lineStatus = -1;
    m_message = nullptr;
    m_yesNo = nullptr;
}

// --- music box ---------------------------------------------------------------------

std::int32_t CCampMusicBoxTalk::NextCampMusic(std::int32_t current, std::int32_t scenarioMusic) {
    // The equality test must come first, or the next line would return the same music again. With
    // scenario music 7, current 7 gives 24 and current 24 gives 7. A scenario music outside 0 to
    // 239, such as -1 for a missing record, leaves the current one unchanged.
    if (current >= 0 && current < kNoMusic && current == scenarioMusic) return kDefaultMusic;
    if (scenarioMusic >= 0 && scenarioMusic < kNoMusic) return scenarioMusic;
    return current;
}

void CCampMusicBoxTalk::Open(CTalkWindow* message, CUITalkYesNoWnd* yesNo) {
    Attach(message, yesNo, [](void* self) {
        auto* talk = static_cast<CCampMusicBoxTalk*>(self);
        talk->OnAnswer(talk->TakeAnswer());
    });
    m_done = 0;
    m_nextState = 0;
}

// The order is 0, 2, then 1 after yes or 3 after no; the numbers do not follow the sequence.
void CCampMusicBoxTalk::Enter() {
    switch (m_state) {
    case 0: Show(-1, GameTextSet().GetGameText(kMusicBoxQuestionRow), false, true, false); break;
    case 2: Ask(); break;
    case 1: {
        // OnAnswer has stored the new music before this state is entered, so the message names the
        // piece just chosen.
        const CGameSaveData* data = GetCurrentGameData();
        char text[kCampMusicTextBytes];
        const char* format = GameTextSet().GetGameText(kMusicBoxChosenRow);
        FormatGameText(text, sizeof text, format != nullptr ? format : kCampEmptyText,
                       {FormatArg::Text(GetMusicName(data != nullptr ? data->campMusic : -1))});
        Show(-1, text, false, true, false);
        break;
    }
    default: break;
    }
}

void CCampMusicBoxTalk::Update() {
    if (SwitchState()) Enter();
    switch (m_state) {
    case 0:
        if (IsTextComplete()) m_nextState = 2;
        break;
    case 1:
        if (IsConfirmed()) {
            m_done = 1;
            m_nextState = kClosed;
        }
        break;
    case 3:
        // A no ends at once, without a message to confirm.
        m_done = 1;
        m_nextState = kClosed;
        break;
    default: break;
    }
    AdvanceTimer();
}

void CCampMusicBoxTalk::OnAnswer(std::int32_t answer) {
    if (m_state != 2) return;
    if (answer == kYes) {
        CGameSaveData* data = GetCurrentGameData();
        const CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance();
        // The record of scenario 0 supplies the music that alternates with kDefaultMusic.
        const CBtlSnFixData* first = scenarios != nullptr ? scenarios->GetById(0) : nullptr;
        if (data != nullptr)
            data->campMusic = static_cast<std::int16_t>(NextCampMusic(data->campMusic, first != nullptr ? first->music : -1));
        m_nextState = 1;
    } else {
        m_nextState = 3;
    }
    Answered();
}

void CCampMusicBoxTalk::Close() { CloseWindows(); }

void CCampMusicBoxTalk::Reset() {
    m_state = m_nextState = kClosed;
    m_stateTimer = 0;
    m_done = 0;
    m_message = nullptr;
    m_yesNo = nullptr;
}
