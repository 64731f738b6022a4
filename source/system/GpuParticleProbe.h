#pragma once
// Whether effects may simulate particles on the graphics device. Some adapters on
// newer systems mishandle it; the probe turns it off for them and warns the player
// once, until the condition goes away.

bool GetGpuParticleFlag();
// Tests only: start-up begins with the flag set.
void SetGpuParticleFlag(bool enabled);

// Does nothing once the flag is clear.
void ProbeGpuParticles();
