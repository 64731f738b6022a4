// Every row of the five fields, one (row, field) pair a thread.
#include "WaterTile.hlsli"
#include "WaterTransform.hlsli"

[numthreads(WATER_THREADS, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    for (uint task = id.x; task < 5 * nResolutionZ; task += WATER_ALL_THREADS) {
        const uint field = task / nResolutionZ, row = task % nResolutionZ;
        WaterTransform(2 * field * nXxZ + row * nResolutionX, nResolutionX, 1);
    }
}
