#pragma once
// A group of bodies and joints the scene holds as one (a ragdoll). The scene tears each
// family down before it removes its remaining bodies.

namespace fzgl {

class IPhysFamily {
public:
    // Tears down and returns the family's memory to where it came from.
    virtual void DestroyFamily() = 0;

protected:
    ~IPhysFamily() = default;
};

}  // namespace fzgl
