#pragma once
// The event-script services over the running game: the actor layer, the battle world's
// event slots and spawn points, the gimmick packs, the stage's ground, view 0's camera
// (flights, swings, talk shots, shakes), the screen fade, sound, voices and music, the
// pad, the real-time updater, talk and game texts with the speakers' faces and names,
// the paragraph manager's value table, the battle's conditions, the HUD's notice panel,
// the HUD message panel's headline, the play record's seen movies and notices, the
// movies the program's player shows, and the effects (kept by handle word). What has no
// owner yet (the HUD's pop-up dialog and markers, the story progress, the crowd) keeps
// the neutral answers.
#include <cstdint>

class IEventScriptServices;

IEventScriptServices& GetGameEventScriptServices();

// The full-screen movie player lives with the program's flows, above the scene: it
// installs how a script's movie plays on the calling thread and how the music and the
// rest of a movie's follow-up are applied when a skipped script passes over it. Null
// (or a null member) plays nothing.
struct SEventScriptMovieHooks {
    void (*playMovie)(std::uint32_t movie) = nullptr;
    void (*applyMovieAftermath)(std::uint32_t movie) = nullptr;
};
void SetEventScriptMovieHooks(const SEventScriptMovieHooks* hooks);
