#pragma once
// The event-script services over the running game: the actor layer, the battle world's
// event slots and spawn points, the gimmick packs, the screen fade, sound, voices and
// music, the pad, the real-time updater, talk and game texts, the paragraph manager's
// value table, the battle's conditions, the HUD's notice panel and the HUD message
// panel's headline. What has no owner yet (cameras beyond the normal view, effects, the
// HUD's other parts, the story progress, the ground's height) keeps the neutral answers.
class IEventScriptServices;

IEventScriptServices& GetGameEventScriptServices();
