// The initial spectrum at -k: row M - r, column N - c, with row and column 0 kept.
#include "WaterTile.hlsli"

[numthreads(WATER_THREADS, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    for (uint i = id.x; i < nXxZ; i += WATER_ALL_THREADS) {
        const uint r = i / nResolutionX, c = i % nResolutionX;
        const uint from = (r == 0 ? 0 : nResolutionZ - r) * nResolutionX + (c == 0 ? 0 : nResolutionX - c);
        HeightNegRealBuffer[i] = Height0RealBuffer[from];
        HeightNegImagBuffer[i] = Height0ImagBuffer[from];
    }
}
