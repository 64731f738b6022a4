#include "game/ui/UiArithmetic.h"
#include "game/ui/hud/DefeatPanel.h"

#include "game/battle/BattleEnv.h"
#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/sound/BGMPlay.h"
#include "game/ui/hud/HudParty.h"
#include "source/system/CheckedFormat.h"
#include "source/system/LogFile.h"

#include <cstring>

namespace {

constexpr float kDefeatMusicVolume = 0.4975f;
constexpr std::uint32_t kWaitFrames = 60, kLongestWait = 600;
constexpr std::uint8_t kRetryUnaskedBit = 1u << 4;
constexpr std::uint32_t kQuestionText = 3126;
constexpr std::uint32_t kAloneText = 2931, kPartyDownText = 2932, kCommanderText = 2933, kOtherAloneText = 2934,
                        kOtherPartyText = 2935;

std::uint32_t PartySize(const IHudParty& party) {
    std::uint32_t n = 0;
    for (std::uint32_t slot = 0; slot < 4; ++slot) n += party.GetPartyUnitSlot(slot) < kHudNoUnit;
    return n;
}

// The yes/no window's notify: its first entry (value 0) is yes; the second and a cancel
// (-1) give the battle up.
void DefeatDecision(void* owner) {
    auto* panel = static_cast<CDefeatPanel*>(owner);
    panel->OnRetryChosen(panel->yesNo.result == 0);
}

} // namespace

// A yes/no window that the running screen still holds (a battle left in mid-question) is
// closed here: leaving it would keep the focus on a window nobody answers.
void CDefeatPanel::Reset() {
    shown = 0;
    kind = 0;
    timer = 0;
    textBox.Clear();
    boxPos[0] = boxPos[1] = boxSize[0] = boxSize[1] = 0.0f;
    blink = 0.0f;
    textDone = 0;
    state = kClosed;
    requested = kMessage;
    retry = 0;
    CloseYesNo();
    yesNo.SetNotify(this, DefeatDecision);
    initialised = 1;
}

void CDefeatPanel::StartDefeatPanel(std::uint32_t k) {
    shown = 1;
    kind = k;
    timer = 0;
    retry = 0;
    requested = kMessage;
    if (kind == 1) RequestBGM(kDefeatMusic, kDefeatMusicVolume, true, true, false, nullptr);
}

void CDefeatPanel::CloseDefeatPanel() {
    shown = 0;
    state = requested = kClosed;
    retry = 0;
    textBox.Clear();
}

void CDefeatPanel::OnRetryChosen(bool yes) {
    requested = kFinished;
    retry = yes ? 1 : 0;
    CloseYesNo();
}

// Closed at once: the screen stops drawing it as it leaves its slots, and nothing of the
// panel would draw a closing window after the answer. Only a window this panel opened is
// the screen's: a reset on the loading thread leaves the screen's slots alone.
void CDefeatPanel::CloseYesNo() {
    if (yesNoOpen == 0) return;
    yesNo.CUIWindow::SetInputFocus(false);
    if (yesNo.CUIWindow::IsRegistered()) yesNo.Open(false, true);
    yesNoOpen = 0;
}

void CDefeatPanel::LayoutDefeatText() {
    const bool latin = IsLatinScriptLanguage();
    boxSize[0] = latin ? 1152.0f : 896.0f;
    boxSize[1] = 192.0f;
    boxPos[0] = Ui::CentreX(boxSize[0]);
    boxPos[1] = 844.0f;
    blink = 0.0f;
    textDone = 0;
    char text[512] = {};
    if (state == kMessage && kind == 1) {
        const IHudParty* party = GetHudParty();
        SHudUnitValues v;
        const std::uint32_t unit = party ? party->GetControlledUnit() : kHudNoUnit;
        if (party && unit < kHudNoUnit && party->GetUnitValues(unit, v) && v.live) {
            const CBattleEnv* env = CBattleEnv::GetInstance();
            const std::int32_t result = env ? env->GetResult() : 0;
            const bool alone = PartySize(*party) < 2;
            const std::uint32_t row = result == 1   ? (alone ? kAloneText : kPartyDownText)
                                      : result == 2 ? kCommanderText
                                      : result == 3 ? kAloneText
                                                    : (alone ? kOtherAloneText : kOtherPartyText);
            const char* name = result == 2 ? party->GetFeaturedFamilyName() : v.name;
            // The Latin-script rows read as they stand; the others take the name.
            if (latin && result != 2)
                std::strncpy(text, GetGameText(row), sizeof text - 1);
            else
                FormatGameText(text, sizeof text, GetGameText(row), {FormatArg::Text(name ? name : "")});
        }
    } else if (state == kQuestion) {
        std::strncpy(text, GetGameText(kQuestionText), sizeof text - 1);
    } else {
        return;
    }
    const float glyph[2] = {32.0f, 32.0f}, margin[2] = {80.0f, 40.0f};
    TalkTextParams p{};
    p.text = text;
    p.wrapWidth = latin ? 992.0f : 1920.0f;
    p.maxLines = 3;
    p.inputEnabled = 1;
    p.speakerUnit = CTalkTextBox::kNoUnit;
    textBox.SetText(boxPos, boxSize, glyph, margin, p);
}

void CDefeatPanel::ApplyState(const TalkTick&) {
    state = requested;
    timer = 0;
    // Each step of the panel in the log: what a player sees of a lost battle, in order.
    static const char* const kSteps[] = {"tells why the battle was lost", "asks whether to retry",
                                         "waits for the answer", "is answered"};
    if (state >= kMessage && state <= kFinished) {
        if (state == kFinished)
            LogPrintf(GetLog(), "Defeat Panel : %s (%s)\n", kSteps[state], retry != 0 ? "retry" : "give up");
        else
            LogPrintf(GetLog(), "Defeat Panel : %s\n", kSteps[state]);
    }
    if (state == kAnswering) {
        // The running screen updates and draws the window from its slots and gives it the
        // input as its focus window; the answer comes back through the notify. Its rows
        // are set up with the first question, from the lost battle's list pool, and kept
        // for the battle's retries.
        retry = 0;
        yesNo.Initialize();
        yesNo.SetNotify(this, DefeatDecision);
        yesNo.SelectValue(0);
        yesNo.result = -1;
        yesNo.resultReady = false;
        yesNo.Open(true, false);
        yesNo.CUIWindow::SetInputFocus(true);
        yesNoOpen = 1;
    }
    LayoutDefeatText();
}

void CDefeatPanel::Step(const TalkTick& tick) {
    if (!shown) return;
    if (requested != state) {
        ApplyState(tick);
        return;
    }
    if (state != kClosed && state != kFinished) textBox.Step(tick);
    if (state == kMessage && timer >= kWaitFrames) {
        if (kind == 1) {
            const bool musicPlays = GetTargetBGMId() == kDefeatMusic && IsBGMPlaying();
            const CBattleEnv* env = CBattleEnv::GetInstance();
            if (musicPlays && timer < kLongestWait) {
                // waiting for the music
            } else if (env && (env->GetFlagByte() & kRetryUnaskedBit)) {
                retry = 1;
                requested = kFinished;
            } else if (!textDone) {
                // The waiting mark shows from here: a press before it leads nowhere.
                textDone = 1;
                textBox.advanced = 0;
            } else if (textBox.advanced) {
                requested = kQuestion;
            }
        } else if (textBox.pageDone) {
            requested = kFinished;
        }
    } else if (state == kQuestion && textBox.pageDone) {
        requested = kAnswering;
    }
    timer += tick.frameStep;
    blink = textDone ? blink + static_cast<float>(tick.frameStep) : 0.0f;
}

void CDefeatPanel::Draw() {
    if (!shown) return;
    frame.SetPlain(boxPos, boxSize, static_cast<std::int32_t>(blink), textDone != 0);
    frame.Draw();
    textBox.Draw();
}
