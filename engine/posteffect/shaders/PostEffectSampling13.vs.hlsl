// The sampling program of 13 tap(s).
#define POSTEFFECT_TAPS 13
#include "PostEffectSampling.hlsli"
