#pragma once
// Start-up proof of the effect files: every effect data item of the archive's effect
// container loads and verifies, and the effect mesh file loads onto the device; an
// effect object is built from each loaded item, its bursts fired, stepped, one frame of it
// recorded through a display list, sent a colour and a material command, and released.
// Five log lines tell how it ended. Nothing is kept: the effect system loads its own at battle load.
#include <cstdint>

namespace Effect {

struct SEffectFileTrialCounts {
    std::uint32_t effectData = 0;
    std::uint32_t meshes = 0;
    std::uint32_t refused = 0;
    std::uint32_t elements = 0;  // particle elements of the objects built
    std::uint32_t poolSlots = 0; // the pool slots those elements were given
    // Particles alive when the objects are released: after their bursts were fired and
    // 120 steps of 1/60 s.
    std::uint32_t liveParticles = 0;
    // Value operators of the emitters and elements, the curves and expressions among
    // their nodes, and the operators that changed a value while the objects stepped.
    std::uint32_t valueOperators = 0;
    std::uint32_t curves = 0;
    std::uint32_t expressions = 0;
    std::uint32_t movedValues = 0;
    // The noise lattices' GPU buffers made on the device (0 without one).
    std::uint32_t noiseBuffers = 0;
    // Elements whose particles are tested against an area.
    std::uint32_t areas = 0;
    // Elements whose particles move through a motion object.
    std::uint32_t movingElements = 0;
    // Force field items of the particle blocks.
    std::uint32_t forceFields = 0;
    // Group elements (carriers and emitter groups) and the child elements they own.
    std::uint32_t groups = 0;
    std::uint32_t groupChildren = 0;
    // One frame of each object recorded through a display list after its steps: the
    // items its visible particles registered, those the full list dropped, the draw
    // entries and vertices the recorder wrote, and what it refused (vertices past the
    // buffer, entries past the array).
    std::uint32_t framesRecorded = 0;
    std::uint32_t frameItems = 0;
    std::uint32_t frameDropped = 0;
    std::uint32_t frameEntries = 0;
    std::uint32_t frameVertices = 0;
    std::uint32_t frameRefused = 0;
    // The game's colour override and material change sent into each object after its
    // frame (command 6 to every element of every particle effect): the elements whose
    // particles carry colour bytes, their live particles that followed both in proportion,
    // and those that did not.
    std::uint32_t commandElements = 0;
    std::uint32_t commandFollowed = 0;
    std::uint32_t commandStrayed = 0;
};

SEffectFileTrialCounts RunEffectFileTrial();

} // namespace Effect
