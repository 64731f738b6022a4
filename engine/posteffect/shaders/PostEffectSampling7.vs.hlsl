// The sampling program of 7 tap(s).
#define POSTEFFECT_TAPS 7
#include "PostEffectSampling.hlsli"
