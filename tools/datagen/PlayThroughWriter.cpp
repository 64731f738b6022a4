#include "tools/datagen/PlayThroughWriter.h"

#include "tools/fixtures/InputScriptWriter.h"

#include <cstdio>
#include <string>

namespace datagen {

namespace {

// Frames between presses on the diary's windows: each opens, scrolls in or types its
// message out within this, so one press always lands on a settled window.
constexpr int kSettle = 90;
// A talk line takes the decide only once it is wholly shown: the talk window says when
// its page has typed out, and the player reads it for half a second more before pressing.
constexpr const char* kTalkTypedOut = "Talk Window : page typed out";
constexpr int kTalkRead = 30;
// The camp's talk lines and menus after the battle's result, where nothing is pictured
// until the field comes back: a line takes the decide from the step it is typed out, and
// a menu or yes/no window opens in 12 frames from the step its state is logged, so a few
// frames more than that land every press on a settled window. Each frame there draws the
// camp's whole field behind its windows, the costliest frames of a scripted run.
constexpr int kCampTalkRead = 10;
constexpr int kCampMenuOpens = 30;

// The swings at the enemy leader: more than it takes, since the wait on its fall ends
// them; and those that fill the tension gauge first, more than that takes, since the
// wait on the special's shot ends them.
constexpr int kSwingsAtTheLeader = 60;
constexpr int kSwingsToTheSpecial = 40;
// The swings under the opening talk and the title card, at the monster that comes at the
// leader first: the card stands some 400 frames, and the leader left idle under it meets
// the enemy leader with half its hit points gone. A few rounds fell the monster and leave
// the enemy leader and the gauge for after the card, so the gauge fills with the notices
// free to tell of it.
constexpr int kSwingsUnderTheCard = 5;
// Frames the special attack takes before the swings begin again (its 90 frames, the
// blend back to idle and a margin), and the frame its picture is taken at: its light
// fading in, inside its shot, before its blow leaves at the node's frame 15 (its wave
// may fell the enemy leader at once, and the fall cuts the stretch short).
constexpr int kSpecialFrames = 110;
constexpr int kSpecialCapture = 10;
// Frames from the finish's start to the picture of its frozen moment: the dimming and
// brightening take about twelve steps, the freeze about 160 more.
constexpr int kFrozenCapture = 60;
// Frames a help page stays before the decide press moves on: its text has typed out in
// every language by then (the longest, the English gauge page, in about 260). The
// picture of the gauge level's page is taken half a second after it opens, while its text
// types (the gauge presses between the swings move it on sooner: the first shows the whole
// text, the next, a second later, moves on).
constexpr int kHelpPageRead = 300;
constexpr int kHelpPageCapture = 30;
// Frames from the special attack's end to the camera's reset press: the field camera has
// taken the view back from the special's shot by then, and the enemy leader still stands.
constexpr int kCameraResetAfterSpecial = 30;
// The battle's pictures compared with goldens are taken at world steps: where its units
// stand follows its steps, which the frames since a log line do not fix (the field fades
// in and the help pages hold the fight for frames that step nothing). The first, once the
// field has faded in under the opening talk's box, before the leader's first swing blurs
// the screen.
constexpr int kBattleStartStep = 8;
// The leader swinging at the monsters by the fence, her gauge full (the HUD tells to
// release it) and the objective's banner over the field, before the special's shot (what
// follows the shot counts its frames from the scene director's line that starts it).
constexpr int kMidBattleStep = 530;
// The camp's field once the church's keeper has said farewell (the camp's world steps
// count from its start, through the result's pages and the church: the field comes back
// at about step 1,539), before the camera turns half a second later.
constexpr int kCampFieldStep = 1545;
// Where the script pictures nothing, a run that draws one step in several draws one in this.
constexpr int kUnpicturedDrawInterval = 16;
// Where the script only waits on log lines and no picture follows in the same scene (the
// camp's memory readings, the second battle, the last church visit), the fewest draws a
// run allows: a drawn lit frame costs the software rasteriser far more than its step.
constexpr int kUnwatchedDrawInterval = 60;
// The lost battle: frames the leader may stand among the enemies before it falls (it falls
// in under a minute), and the frames the defeat panel's message stays before the press
// that moves it on (its waiting mark shows once the defeat music has ended, at the latest
// ten seconds in).
constexpr int kLostBattleFrames = 7200;
constexpr int kDefeatMessageRead = 660;
// Frames from the world map's start question being asked to the first press on it: its
// window opens over them, and takes no key before it stands.
constexpr int kStartQuestionOpens = 200;
// The swings at the second battle's enemy leader: more than it takes (monster 0 falls to
// about five hits), since the win ends them.
constexpr int kSwingsInTheSecondBattle = 40;

// The decide on a talk line, once its page has typed out.
void AppendTalkPress(fixtures::InputScriptWriter& w) {
    w.Wait(kTalkTypedOut);
    w.Key(kTalkRead, "return");
}

// The same in the camp's church, where nothing waits to be read.
void AppendCampTalkPress(fixtures::InputScriptWriter& w) {
    w.Wait(kTalkTypedOut);
    w.Key(kCampTalkRead, "return");
}

// The frame of a swing round the gauge button is pressed at, in the English fight and in
// the fight of the languages of no Latin letters (whose talk holds the battle's start
// longer, so their fight runs at steps of its own). The special attack that follows once
// the state has held its time is struck out of its wind-up by a blow that lands before
// its own blow leaves, and the enemy leader ahead swings at the leader about once a
// second, its blows and hers throwing each other back: pressed so, the wind-up plays
// between its blows in each fight.
constexpr int kGaugePress = 45;
constexpr int kGaugePressNonLatin = 35;

// One round of the attack string a second from frame `at` (B, and B again inside the
// first swing's window), with the gauge button (the pad's B) between the rounds, `gaugeAt`
// frames in (0: none): it does nothing until the swings' hits have filled the gauge.
void AppendSwingRound(fixtures::InputScriptWriter& w, int at, int gaugeAt) {
    w.Key(at, "b", "down");
    w.Key(at + 6, "b", "up");
    w.Key(at + 14, "b", "down");
    w.Key(at + 20, "b", "up");
    if (gaugeAt > 0) w.Pad(at + gaugeAt, "b");
}

// The decide key held a few frames from `at`, so a step that comes late still sees it.
void AppendHeldReturn(fixtures::InputScriptWriter& w, int at) {
    w.Key(at, "return", "down");
    w.Key(at + 6, "return", "up");
}

// The battle as a player fights it, from its first message: the swings at the enemy
// leader, who stands ahead, until it falls. The wait on its fall (logged as it happens)
// keeps the script in step with the field, however fast the step thread runs, and each
// press is held a few frames, so a step that comes late still sees it.
void AppendBattleFight(fixtures::InputScriptWriter& w, bool captures, bool finishMayComeFirst = false,
                       int gaugeAt = kGaugePress) {
    w.Comment("The enemy leader stands a few steps ahead of the leader, a monster behind it, another far up");
    w.Comment("the field. Once the battle's talk is heard the player locks the camera on to the");
    w.Comment("enemy ahead (the right stick's click) and swings the attack string (B, and B again inside");
    w.Comment("the first swing's window) every second until the enemy leader falls, the side's other unit");
    w.Comment("fighting beside.");
    w.Comment("The battle opens on its talk, in the fight's own speaker box, which closes by itself once its");
    w.Comment("line has stayed its time and its voice has ended: nothing is pressed for it (a press on its");
    w.Comment("whole line does nothing), and the rules it held go on after it, the first message among them.");
    w.Comment("A help page the fight opens (the gauge's, once its level rises and once it is full) holds the");
    w.Comment("battle under it until read: the player reads it, then moves on with the decide key (Return).");
    w.When("page 1 of 1 shown");
    w.Key(kHelpPageRead, "return");
    if (captures) {
        w.When("help 18 page 1");
        w.Capture(kHelpPageCapture, "help_page");
    }
    w.Comment("Once the special attack is over, the player presses the camera's reset (the pad's LB): the");
    w.Comment("field camera, back from the special's shot, turns behind the leader.");
    w.When("ends its special attack");
    w.Pad(kCameraResetAfterSpecial, "lb");
    w.Wait("Voice : talk voice 0");
    w.Comment("The talk's voice starts as the battle opens; its box and then the scenario's title card stand");
    w.Comment("while the monsters come on, and the paragraphs wait for both: the player fights from the talk,");
    w.Comment("a few rounds at the monster ahead, without the gauge, until the battle's first message.");
    w.Pad(4, "rs");
    int at = 10;
    for (int i = 0; i < kSwingsUnderTheCard; ++i, at += 60) AppendSwingRound(w, at, 0);
    w.Until("Battle Paragraphs : message 1");
    w.Comment("The swings' hits fill the leader's tension gauge; the gauge button (the pad's B) between the");
    w.Comment("rounds releases it once it is full, and when its special state has held its time the leader");
    w.Comment("sets off its special attack: the view darkens about it under its spot light while the motion");
    w.Comment("camera takes its shot, and its wave strikes the enemy leader ahead.");
    at = 10;
    for (int i = 0; i < kSwingsToTheSpecial; ++i, at += 60) {
        AppendSwingRound(w, at, gaugeAt);
        if (i == 1 && captures) w.CaptureAtStep(at + 45, "mid_battle", kMidBattleStep);
    }
    w.Until("camera motion 6 (loaded)");
    if (captures) w.Capture(kSpecialCapture, "circling_shot");
    w.Comment("The swings begin again once the special is over.");
    at = kSpecialFrames;
    for (int i = 0; i < kSwingsAtTheLeader; ++i, at += 60) AppendSwingRound(w, at, 0);
    w.Comment("The enemy leader's fall ends the swings: the scene director's finish plays at once, dimmed,");
    w.Comment("slowed and then frozen for about three seconds of frames, in which the picture is taken.");
    // Where the enemy leader may fall to the swings before the special's shot (the Chinese
    // fight), the finish has begun before the wait above is passed, and the battle ends before
    // the special does: the swings end with the battle instead, which comes after both.
    w.Until(finishMayComeFirst ? "Battle End : scenario" : "Director : finish begun");
    if (captures) w.Capture(kFrozenCapture, "finish_frozen");
}

} // namespace

namespace {

// The play-through from the title, through the diary's new adventure and story mode's
// town event, into the first scenario's battle until its HUD opens on its paragraphs.
void AppendToTheStoryBattle(fixtures::InputScriptWriter& w) {
    w.Comment("The menus are pictured by their captures alone, each drawn at its own step: a run that");
    w.Comment("draws one step in several draws one in sixteen of the others.");
    w.DrawEvery(0, kUnpicturedDrawInterval);
    w.Comment("The title, once its sheet and pictures have been read, fades in.");
    w.Wait("Title : shown");
    w.Capture(120, "title");
    w.Key(150, "return");
    w.Comment("The title has ended: the adventure diary's menu opens once its pictures are read.");
    w.Wait("Adventure Diary : shown");
    w.Capture(120, "diary");
    // Without a diary the cursor opens on New Adventure, the first entry that can be decided.
    int f = 150;
    w.Key(f += 30, "return");
    w.Comment("The new adventure: the slot, its two messages, the first twin.");
    w.Key(f += kSettle, "return");
    w.Comment("The empty slot chosen, the twins are read and then spawned, their idle motions starting");
    w.Comment("then: what follows counts its frames from there, so the twins are pictured in one pose.");
    w.Wait("the twins are spawned");
    f = 0;
    w.Capture(f += kSettle - 10, "new_slot");
    w.Key(f += 10, "return");
    w.Key(f += kSettle, "return");
    w.Capture(f += kSettle - 10, "twins");
    w.Key(f += 10, "return");
    w.Comment("The first name: the cell under the cursor, the confirm cell by Start, decided.");
    w.Capture(f += kSettle - 10, "name_entry");
    w.Key(f += 10, "return");
    w.Key(f += 30, "escape");
    w.Key(f += 30, "return");
    w.Key(f += kSettle, "return");
    w.Comment("The second name.");
    w.Key(f += kSettle, "return");
    w.Key(f += 30, "escape");
    w.Key(f += 30, "return");
    w.Comment("The names question, from its no onto yes.");
    w.Key(f += kSettle, "up");
    w.Key(f += 30, "return");
    w.Comment("The settings: a message, the system settings (the first press moves onto its decide row),");
    w.Comment("a message, the action type, the camera settings (as the system settings), a message.");
    for (int i = 0; i < 8; ++i) w.Key(f += kSettle, "return");
    w.Comment("The save and its message; the fade leads into story mode.");
    w.Key(f += kSettle * 2, "return");
    w.Comment("Story mode: the town event before the first scenario plays out by itself, unpictured too;");
    w.Comment("the battle is drawn as the run draws.");
    w.Wait("Gossip Frame : ended");
    w.DrawEvery(0, 0);
    w.Comment("The first scenario's battle: its world is loaded, then its loading display shows (black");
    w.Comment("with the gauge) until the rest is read; the HUD opens, its paragraphs read, as the field fades in.");
    w.Wait("Battle World : scenario");
    w.Wait("Battle Paragraphs : ");
}

} // namespace

namespace {

// From the story battle's paragraphs: the fight won, the result's pages turned, until the
// camp's field opens (its first mode 0).
void AppendTheWonBattleToTheCamp(fixtures::InputScriptWriter& w, bool promptedLanguage) {
    // Asked at the frame the picture was always asked at: the stretch's last command sets
    // when the wait after it is passed, and with it every key of the fight.
    w.CaptureAtStep(30, "battle_start", kBattleStartStep);
    AppendBattleFight(w, true, !promptedLanguage, promptedLanguage ? kGaugePress : kGaugePressNonLatin);
    w.Comment("The battle won, story mode rests in the camp, which opens on the battle's result pages.");
    w.Wait("Battle Result : page");
    w.Capture(90, "result");
    w.Comment("Nothing is pictured from the result's first page to the camp: one step in sixteen is drawn.");
    w.DrawEvery(90, kUnpicturedDrawInterval);
    w.Comment("The result's pages turned, the camp's field: the church keeper stands ahead of the leader.");
    w.Key(150, "return");
    for (const char* page : {"Battle Result : page 1", "Battle Result : page 2", "Battle Result : page 3"}) {
        w.Wait(page);
        w.Key(60, "return");
    }
    w.Wait("Camp Main : mode 0");
}

} // namespace

namespace {

// From the camp's field with the church keeper ahead of the leader: the keeper talked to,
// the adventure saved over its own slot, the farewell; its last line waits for the field.
// A later visit than the story's first opens on the keeper's greeting, which goes on to the
// top menu by itself.
void AppendTheChurchSave(fixtures::InputScriptWriter& w, bool promptedLanguage, bool firstVisit = true) {
    w.Comment(firstVisit ? "The church: the keeper's three lines of a first visit, its top menu's save, the message,"
                         : "The church: the keeper's greeting of a later visit, its top menu's save, the message,");
    w.Comment("yes to saving, the diary's slot under the cursor (the adventure's own, slot 0), yes to");
    w.Comment("writing over it (no is the default), the saved message, no to ending the adventure (the");
    w.Comment("default), the farewell.");
    w.Key(60, "return");
    if (firstVisit) {
        for (const char* line : {"Church : state 89", "Church : state 90", "Church : state 91"}) {
            w.Wait(line);
            AppendCampTalkPress(w);
        }
    }
    w.Wait("Church : state 4");
    w.Key(kCampMenuOpens, "return");
    w.Wait("Church : state 6");
    // The keeper's save line waits for a decide only where the language shows the
    // continue prompt; elsewhere it moves on to the question once it is shown, and a
    // press here would answer the question early and each press after it one step ahead
    // (the overwrite question's "no").
    if (promptedLanguage) AppendCampTalkPress(w);
    w.Wait("Church : state 8");
    w.Key(kCampMenuOpens, "return");
    w.Wait("Church : state 10");
    w.Key(kCampMenuOpens, "return");
    w.Wait("Church : state 12");
    w.Key(kCampMenuOpens, "up");
    w.Key(kCampMenuOpens + 30, "return");
    w.Wait("Save Data : written");
    w.Wait("Church : state 14");
    AppendCampTalkPress(w);
    w.Wait("Church : state 20");
    w.Key(kCampMenuOpens, "return");
    w.Wait("Church : state 1");
    AppendCampTalkPress(w);
}

} // namespace

std::string PlayThroughScript(bool promptedLanguage) {
    fixtures::InputScriptWriter w;
    w.Comment(promptedLanguage ? "The play-through of the generated data (OVT_INPUT_SCRIPT=playthrough.txt)."
                               : "The play-through of the generated data in a language of no Latin letters, Korean or "
                                 "Chinese (OVT_INPUT_SCRIPT=playthrough_nonlatin.txt).");
    AppendToTheStoryBattle(w);
    AppendTheWonBattleToTheCamp(w, promptedLanguage);
    w.Comment("Nothing is pictured in the church's visit either.");
    AppendTheChurchSave(w, promptedLanguage);
    w.Wait("Camp Main : mode 0");
    w.DrawEvery(0, 0);
    w.Comment("Back on the camp's field, its picture before the camera turns.");
    w.CaptureAtStep(0, "camp_field", kCampFieldStep);
    w.Comment("Back on the camp's field the right stick turns the camera for a second, then the key");
    w.Comment("map's L (the right stick's right) for half a second, then the mouse for a second (the");
    w.Comment("camera manager's closing lines count the steps and degrees each turned).");
    w.Line("30 stick right 32767 0");
    w.Line("90 stick right 0 0");
    w.Line("100 key l down");
    w.Line("130 key l up");
    for (int f = 140; f < 200; f += 2) w.Line(std::to_string(f) + " mouse move 12 0");
    w.Comment("The camp's memory readings (one every 300 frame steps) show the memory the scene holds,");
    w.Comment("then the run ends. Only the readings are waited for, so the field is drawn one step in");
    w.Comment("sixty meanwhile. After the camera's turn the program's allocations rise by some 50 to");
    w.Comment("60 MB over the next two thousand steps and then stay, which is what the scene holds, not a");
    w.Comment("frame's growth: the bound is read on the last twelve of the twenty readings.");
    w.DrawEvery(200, kUnwatchedDrawInterval);
    for (int reading = 0; reading < kCampMemoryReadings; ++reading) w.Wait("Memory : resident");
    w.Line("60 quit");
    return w.Text();
}

std::string PlayThroughBattleFightScript() {
    fixtures::InputScriptWriter w;
    w.Comment("The play-through's fight alone, without its captures.");
    AppendBattleFight(w, false);
    return w.Text();
}

std::string PlayThroughLostBattleScript() {
    fixtures::InputScriptWriter w;
    w.Comment("The story battle lost and fought again (OVT_INPUT_SCRIPT=playthrough_lost.txt): the play-through");
    w.Comment("into the battle, where the player never swings and walks the leader into the enemies ahead.");
    AppendToTheStoryBattle(w);
    w.Comment("A help page the fight opens holds it until read: the player reads it and moves on.");
    w.When("page 1 of 1 shown");
    w.Key(kHelpPageRead, "return");
    w.Wait("Battle Paragraphs : message 1");
    w.Comment("The leader walks on at the enemy leader and its monsters and stands in their way until it");
    w.Comment("falls: the party (the leader alone) is down and the battle lost. The last frame only bounds");
    w.Comment("the stretch, which the defeat cuts short.");
    w.Stick(10, "left", 0, 32767);
    w.Line(std::to_string(kLostBattleFrames) + " quit");
    w.Until("Battle Result : lost");
    w.Stick(1, "left", 0, 0);
    w.Comment("The defeat panel says why the battle was lost while its music plays, then shows its");
    w.Comment("waiting mark: a press moves it on to the question (a press before the mark leads nowhere).");
    w.Comment("The panel steps with the battle's step thread: each press is held a few frames, so a step");
    w.Comment("that comes late still sees it.");
    w.Wait("why the battle was lost");
    w.Key(kDefeatMessageRead, "return", "down");
    w.Key(kDefeatMessageRead + 6, "return", "up");
    w.Comment("Its question types out, then its yes/no window opens on yes: decided, the battle is fought again.");
    w.Wait("Defeat Panel : waits for");
    w.Key(kSettle, "return", "down");
    w.Key(kSettle + 6, "return", "up");
    w.Wait("battle is fought again");
    w.Comment("The screen fades out, the field is set as it began, and the battle opens again on its talk");
    w.Comment("and its first message.");
    w.Wait("Voice : talk voice 0");
    w.Wait("Battle Paragraphs : message 1");
    w.Line("60 quit");
    return w.Text();
}

namespace {

// The story's second battle, from its loading: the leader alone against one monster, the
// enemy leader, two metres ahead. Once the battle's talk is heard the player locks on to
// it and swings a round every second until it falls and the battle is won. The last frame
// only bounds the stretch, which the win cuts short.
void AppendTheSecondBattle(fixtures::InputScriptWriter& w) {
    w.Comment("The second battle: the talk, then the swings at the enemy leader ahead until it falls (the");
    w.Comment("first battle's rule still reads each help page and moves on from it).");
    w.Wait("Voice : talk voice 0");
    w.Pad(4, "rs");
    int at = 10;
    for (int i = 0; i < kSwingsInTheSecondBattle; ++i, at += 60) AppendSwingRound(w, at, 0);
    w.Line(std::to_string(at + 600) + " quit");
    w.Until("Battle Result : won");
    w.Comment("The win's presentation and its result pass; the battle frame records the scenario cleared.");
    w.Wait("Battle Frame : scenario 4 recorded");
}

} // namespace

namespace {

// The start after a church's save: the title, the diary's Continue on the slot under the
// cursor and its question, and the camp the save was made in, through the keeper's lines of
// a visit the diary asked for.
void AppendTheContinuedStart(fixtures::InputScriptWriter& w) {
    w.Wait("Title : shown");
    w.Key(150, "return");
    w.Wait("Music : title plays");
    w.Comment("Continue is the diary's first entry: decided, then the slot under the cursor and its question.");
    int f = 150;
    w.Key(f, "return");
    for (int i = 0; i < 4; ++i) w.Key(f += kSettle, "return");
    w.Comment("The continued story resumes in the camp the church saved it in, which opens on the church:");
    w.Comment("the keeper's two lines of a visit the diary asked for, each read and confirmed, then the field.");
    w.Wait("Church : state 80");
    AppendTalkPress(w);
    w.Wait("Church : state 81");
    AppendTalkPress(w);
}

} // namespace

std::string PlayThroughWorldMapScript() {
    fixtures::InputScriptWriter w;
    w.Comment("From the camp over the world map to the next battle (OVT_INPUT_SCRIPT=playthrough_world_map.txt),");
    w.Comment("on the folder the play-through saved at the church after the story battle: the save continued");
    w.Comment("into the camp's field.");
    w.Comment("Nothing is pictured from the title to the camp's field: one step in sixteen is drawn.");
    w.DrawEvery(0, kUnpicturedDrawInterval);
    AppendTheContinuedStart(w);
    w.Wait("Camp Main : mode 0");
    w.DrawEvery(0, 0);
    w.Comment("The leader walks from the church keeper back, round to the south of the signpost and on");
    w.Comment("towards it (the camera turning behind the leader as it walks), until the signpost stands");
    w.Comment("ahead; the last frame only bounds the stretch, which the signpost cuts short.");
    w.Stick(60, "left", 0, -32767);
    w.Stick(120, "left", 0, 0);
    w.Stick(180, "left", 32767, 0);
    w.Stick(240, "left", 0, 0);
    w.Stick(300, "left", 0, 32767);
    w.Stick(360, "left", 0, 0);
    w.Stick(370, "left", -23170, 23170);
    w.Stick(460, "left", 0, 0);
    w.Line("520 quit");
    w.Until("Camp Main : the signpost ahead");
    w.Stick(1, "left", 0, 0);
    w.Comment("Decided at the signpost, the world map opens on the place the party stands at; one decide");
    w.Comment("chooses it and its battle list opens (a second press there would already choose the list's");
    w.Comment("first battle). Each press is held a few frames.");
    AppendHeldReturn(w, 30);
    w.Wait("World Map : state 9");
    AppendHeldReturn(w, 60);
    w.Wait("World Map : state 12");
    w.Comment("The place's battle list, open over the map, pictured before its first battle is decided.");
    w.Capture(30, "world_map_list");
    w.Comment("The list's first battle, decided; the start question opens on no: up onto yes (held, as the");
    w.Comment("camp steps with the battle's step thread), decided.");
    AppendHeldReturn(w, 60);
    w.Wait("the start question opens");
    w.Key(kStartQuestionOpens, "up", "down");
    w.Key(kStartQuestionOpens + 6, "up", "up");
    AppendHeldReturn(w, kStartQuestionOpens + 60);
    w.Comment("The map closes, the camp is left, and story mode loads the battle chosen: the story's second,");
    w.Comment("scenario 4, which the first one's win opened in its place.");
    w.Wait("Camp World : ended");
    w.Wait("Battle World : scenario 4");
    w.Comment("Nothing of the second battle is pictured (its result is, in the camp): a run that draws one");
    w.Comment("step in several draws one in sixty there.");
    w.DrawEvery(0, kUnwatchedDrawInterval);
    AppendTheSecondBattle(w);
    w.DrawEvery(0, 0);
    w.Comment("The story rests in the camp again, which opens on the second battle's result pages: the");
    w.Comment("same four as the first battle's, each turned by a decide.");
    w.Wait("Battle Result : page");
    w.Capture(90, "result_second");
    w.Comment("Nothing is pictured after it: one step in sixty is drawn to the end.");
    w.DrawEvery(90, kUnwatchedDrawInterval);
    w.Key(150, "return");
    for (const char* page : {"Battle Result : page 1", "Battle Result : page 2", "Battle Result : page 3"}) {
        w.Wait(page);
        w.Key(60, "return");
    }
    w.Wait("Camp Main : mode 0");
    w.Comment("The camp's field, the church keeper ahead of the leader again: the adventure is saved at");
    w.Comment("the church as after the first battle (a later visit: the saved story holds the first), and");
    w.Comment("the run ends on the field (the next start continues the save: playthrough_continue.txt).");
    AppendTheChurchSave(w, true, false);
    w.Wait("Camp Main : mode 0");
    w.Line("60 quit");
    return w.Text();
}

std::string PlayThroughContinueScript() {
    fixtures::InputScriptWriter w;
    w.Comment("The next start after the play-through (OVT_INPUT_SCRIPT=playthrough_continue.txt): the slot");
    w.Comment("the new adventure saved is continued from the diary into story mode.");
    AppendTheContinuedStart(w);
    w.Wait("Camp Main : mode 0");
    w.Line("60 quit");
    return w.Text();
}

namespace {

bool WriteText(const std::string& path, const std::string& text, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

bool WritePlayThroughScript(const std::string& outFolder, std::string& error) {
    return WriteText(outFolder + "/playthrough.txt", PlayThroughScript(), error) &&
           WriteText(outFolder + "/playthrough_nonlatin.txt", PlayThroughScript(false), error) &&
           WriteText(outFolder + "/playthrough_continue.txt", PlayThroughContinueScript(), error) &&
           WriteText(outFolder + "/playthrough_lost.txt", PlayThroughLostBattleScript(), error) &&
           WriteText(outFolder + "/playthrough_world_map.txt", PlayThroughWorldMapScript(), error);
}

} // namespace datagen
