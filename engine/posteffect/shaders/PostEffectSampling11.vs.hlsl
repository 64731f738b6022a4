// The sampling program of 11 tap(s).
#define POSTEFFECT_TAPS 11
#include "PostEffectSampling.hlsli"
