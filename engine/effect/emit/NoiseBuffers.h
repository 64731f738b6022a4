#pragma once
// GPU copies of the noise lattices for the GPU particle programs: the permutation, the
// value table and the vector table, shared by every user and made while at least one
// user holds them. A missing table is built first (seed 0), so the GPU and the CPU
// noise agree.
#include <cstdint>

namespace fzgl {

class CDX11Buffer;
class CDX11GraphicsDevice;

// One more user; makes each missing buffer (a failed one stays null and is tried again
// by the next call). True while there is a user.
bool AcquireNoiseBuffers(CDX11GraphicsDevice* device);
// One user less; the last one releases the three buffers. Answers the users left.
std::uint32_t ReleaseNoiseBuffers();

std::uint32_t NoiseUserCount();
CDX11Buffer* NoisePermutationBuffer();
CDX11Buffer* NoiseValueBuffer();
CDX11Buffer* NoiseVectorBuffer();

} // namespace fzgl
