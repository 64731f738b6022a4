// The sampling program of 8 tap(s).
#define POSTEFFECT_TAPS 8
#include "PostEffectSampling.hlsli"
