#pragma once
// Particle proxies: while an element has a particle manager (the game's collision side)
// and a proxy description, each of its particles may carry a proxy made by the
// process-wide proxy service from the description's shape, attached to the manager and
// moved with the particle. Proxies are made at spawn (or all at once), moved by the
// particle step, and dropped when a particle dies or asks for it (state bit 5), when the
// manager changes, and when the element is reset or released. All of it runs on the
// thread that steps or commands the element's block, never both at once.
#include <cstdint>

namespace fzgl {

// What an element's particle manager offers the proxies (element offset 416). It is
// counted: an element holds one reference while it keeps the manager.
class IParticleManager {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual void AttachProxy(std::uint64_t handle) = 0;
    virtual void DetachProxy(std::uint64_t handle) = 0;

protected:
    ~IParticleManager() = default;
};

// Slot 21: drops the proxies and the table slot, takes the new manager (null: none) in
// place of the old, and with a proxy description registers the element in the particle
// manager table (its index at offset 344; none while no table exists or it is full).
void SetElementParticleManager(std::uint8_t* element, void* manager);
// Slot 22: a manager and a proxy description.
std::uint8_t ElementHasParticleManager(std::uint8_t* element);
// Slot 14: the description's id, 0xFFFFFFFF without one.
std::uint32_t ElementProxyId(std::uint8_t* element);

// A proxy for the particle when the element makes them and it has none yet, then its
// place; an element without a table index makes none.
void CreateParticleProxy(std::uint8_t* element, std::uint8_t* particle);
void CreateAllParticleProxies(std::uint8_t* element);
// Moves the particle's proxy with it, or drops it when state bit 5 asks.
void UpdateParticleProxy(std::uint8_t* element, std::uint8_t* particle);
// The proxy of one particle that goes back to its block.
void DropParticleProxy(std::uint8_t* element, std::uint8_t* particle);
// Every particle's proxy; with `unregister` the element also leaves the table.
void ReleaseParticleProxies(std::uint8_t* element, bool unregister);
// At release: the proxies, the table slot and the element's manager reference.
void ReleaseElementProxies(std::uint8_t* element);

} // namespace fzgl
