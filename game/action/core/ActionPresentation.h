#pragma once
// What the actor layer asks of the presentation layers above the battle: the view
// scene director (camera motions a cartridge names, the actor data of a director id)
// and the battle menu. The application installs an implementation over them; without
// one there is no director and no menu is open.
#include <cstdint>

class IActionPresentation {
public:
    virtual ~IActionPresentation() = default;
    // The view scene director exists.
    virtual bool HasSceneDirector() const { return false; }
    // A camera motion id for a view's director (it keeps a few distinct ids a view).
    virtual void AddCameraMotion(std::uint32_t /*id*/, std::uint32_t /*view*/) {}
    // The director's actor data of a scene-director id: loaded with one more user, and
    // one user less.
    virtual bool LoadDirectorActorData(std::int32_t /*directorId*/) { return false; }
    virtual void UnloadDirectorActorData(std::int32_t /*directorId*/) {}
    virtual bool IsBattleMenuOpen() const { return false; }
};

// Null removes the installed one; the neutral one answers then.
void SetActionPresentation(IActionPresentation* presentation);
IActionPresentation& GetActionPresentation();
