#pragma once
// The program-wide inline math library: vectors, quaternions, 4x4 matrices and the
// polynomial sine and cosine. Pure functions on caller storage, safe on any thread.

#include "engine/math/MathErf.h"
#include "engine/math/MathLookAt.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/math/MathScalar.h"
#include "engine/math/MathTypes.h"
#include "engine/math/MathVector.h"
