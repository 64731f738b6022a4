// Every column of the five fields, one (column, field) pair a thread.
#include "WaterTile.hlsli"
#include "WaterTransform.hlsli"

[numthreads(WATER_THREADS, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    for (uint task = id.x; task < 5 * nResolutionX; task += WATER_ALL_THREADS) {
        const uint field = task / nResolutionX, column = task % nResolutionX;
        WaterTransform(2 * field * nXxZ + column, nResolutionZ, nResolutionX);
    }
}
