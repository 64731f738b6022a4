// The sampling program of 4 tap(s).
#define POSTEFFECT_TAPS 4
#include "PostEffectSampling.hlsli"
