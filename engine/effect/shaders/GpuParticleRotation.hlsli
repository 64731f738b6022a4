// The rotation object of a plane's motion with rotation, as the CPU's: up to three
// wrappers (about the pivot, the world matrix from the frame, the extra rotation) around
// an innermost kind that turns the frame (align an axis with the velocity, look along
// the velocity, or a rigid-body step whose torque list is not read: only its gyroscopic
// term turns it). Other kinds do nothing. Matrices are rows, vectors rows times them.
// Needs `dt` and the shared particle helpers.

#define ROTATION_ALIGN 6
#define ROTATION_LOOK 7
#define ROTATION_PIVOT 11
#define ROTATION_RIGID 13
#define ROTATION_WORLD_FROM_FRAME 16
#define ROTATION_EXTRA 17
#define ROTATION_WRAPPERS 3u
#define ATTR_FRAME_INVERSE 8
#define ATTR_ANGULAR_VELOCITY 11
#define ATTR_PIVOT 15
#define ATTR_INERTIA 16
#define ATTR_EXTRA_ROTATION 18
#define ROTATION_ALIGN_EPSILON 0.0011920929

struct Rows {
    float4 r[4];
};

float4 AttributeRow4(uint n, uint id, uint i, uint r) {
    const int o = AttributeOffset(id);
    if (o < 0) return float4(0, 0, 0, 0);
    const uint at = uint(o) + 16u * r;
    return float4(ParticleFloat(n, at, i), ParticleFloat(n, at + 4u, i), ParticleFloat(n, at + 8u, i), ParticleFloat(n, at + 12u, i));
}
Rows LoadRows(uint n, uint id, uint i) {
    Rows m;
    for (uint r = 0u; r < 4u; ++r) m.r[r] = AttributeRow4(n, id, i, r);
    return m;
}
void StoreRows(uint n, uint id, uint i, Rows m) {
    const int o = AttributeOffset(id);
    if (o < 0) return;
    for (uint r = 0u; r < 4u; ++r) {
        StoreParticleFloat(n, uint(o) + 16u * r, i, m.r[r].x);
        StoreParticleFloat(n, uint(o) + 16u * r + 4u, i, m.r[r].y);
        StoreParticleFloat(n, uint(o) + 16u * r + 8u, i, m.r[r].z);
        StoreParticleFloat(n, uint(o) + 16u * r + 12u, i, m.r[r].w);
    }
}
float3x3 Rows3(Rows m) { return float3x3(m.r[0].xyz, m.r[1].xyz, m.r[2].xyz); }
// Row k (below 3) of the frame and component k of a vector, and row k set, by selects:
// indexing by a value the program computes would have the compiler branch on each use.
float4 FrameRow(Rows f, uint k) { return k == 0u ? f.r[0] : k == 1u ? f.r[1] : f.r[2]; }
float Component(float4 v, uint k) { return k == 0u ? v.x : k == 1u ? v.y : v.z; }
void SetFrameRow(inout Rows f, uint k, float4 row) {
    f.r[0] = k == 0u ? row : f.r[0];
    f.r[1] = k == 1u ? row : f.r[1];
    f.r[2] = k == 2u ? row : f.r[2];
}

// The rotation about `axis` by the angle of that sine and cosine; a nearly unit axis is
// taken as it stands, as the CPU's does.
float3x3 AxisAngle(float3 axis, float sine, float cosine) {
    const float k = 1.0 - cosine;
    const float square = dot(axis, axis);
    float xx = axis.x * axis.x, yy = axis.y * axis.y, zz = axis.z * axis.z;
    float xy = axis.x * axis.y, xz = axis.x * axis.z, yz = axis.y * axis.z;
    float3 s = axis * sine;
    if (square < 0.9999881 || square > 1.0000119) {
        xx /= square, yy /= square, zz /= square, xy /= square, xz /= square, yz /= square;
        s /= sqrt(square);
    }
    return float3x3(xx * k + cosine, xy * k + s.z, xz * k - s.y,
                    xy * k - s.z, yy * k + cosine, yz * k + s.x,
                    xz * k + s.y, yz * k - s.x, zz * k + cosine);
}
void TurnRows(inout Rows f, float3x3 r) {
    for (uint k = 0u; k < 3u; ++k) f.r[k].xyz = mul(f.r[k].xyz, r);
}
// The matrix S with v S = a x v.
float3x3 CrossMatrix(float3 a) { return float3x3(0.0, a.z, -a.y, -a.z, 0.0, a.x, a.y, -a.x, 0.0); }
// The inverse by cofactors, as the CPU's; zero when singular.
float3x3 Inverse3(float3x3 m) {
    const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float c10 = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    const float c20 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    const float det = m[0][0] * c00 + m[1][0] * c10 + m[2][0] * c20;
    if (det == 0.0) return float3x3(0, 0, 0, 0, 0, 0, 0, 0, 0);
    const float r = 1.0 / det;
    return float3x3(c00 * r, c10 * r, c20 * r,
                    (m[2][0] * m[1][2] - m[1][0] * m[2][2]) * r, (m[0][0] * m[2][2] - m[2][0] * m[0][2]) * r,
                    (m[1][0] * m[0][2] - m[0][0] * m[1][2]) * r,
                    (m[1][0] * m[2][1] - m[2][0] * m[1][1]) * r, (m[2][0] * m[0][1] - m[0][0] * m[2][1]) * r,
                    (m[0][0] * m[1][1] - m[1][0] * m[0][1]) * r);
}

// The innermost kind on the frame (rows a, b, c the axes its parameter names), in one
// body so that the frame's load, turn and store are built into the program once:
// - kind 6 turns axis a onto the velocity by the least rotation; against it, rows a
//   and c flip instead of a half turn about an arbitrary axis;
// - kind 7 sets row a along the velocity, row c level across it, row b their cross; a
//   velocity along axis b alone turns as kind 6;
// - kind 13 with no torque takes the implicit step of the gyroscopic term alone, turns
//   the frame by the new angular velocity (by the angle whose tangent is |w dt|; a zero
//   w leaves it) and stores its rigid inverse.
void TurnFrame(uint n, uint i, int kind, uint a, uint b, uint c) {
    const float4 v = AttributeRow4(n, ATTR_VELOCITY, i, 0u);
    const bool rigid = kind == ROTATION_RIGID;
    const bool look = kind == ROTATION_LOOK && (abs(Component(v, c)) >= TIME_STEP_THRESHOLD || abs(Component(v, a)) >= TIME_STEP_THRESHOLD);
    const bool align = kind == ROTATION_ALIGN || (kind == ROTATION_LOOK && !look && abs(Component(v, b)) >= TIME_STEP_THRESHOLD);
    if (!rigid && !look && !align) return;
    if (align && dot(v.xyz, v.xyz) < TIME_STEP_THRESHOLD) return;
    float4 av = rigid ? AttributeRow4(n, ATTR_ANGULAR_VELOCITY, i, 0u) : float4(0, 0, 0, 0);
    // The frame, then (kind 13) its inverse, by one load.
    Rows f = (Rows)0, held = (Rows)0;
    for (uint k = 0u; k < (rigid ? 2u : 1u); ++k) {
        const Rows m = LoadRows(n, k == 0u ? ATTR_ROTATION_FRAME : ATTR_FRAME_INVERSE, i);
        if (k == 0u) f = m;
        else held = m;
    }
    bool turn = false;
    float3 axis = float3(0, 0, 0);
    float sine = 0.0, cosine = 1.0;
    if (look) {
        SetFrameRow(f, a, float4(v.xyz / length(v.xyz), v.w));
        const float3 across = cross(float3(0, 1, 0), FrameRow(f, a).xyz);
        SetFrameRow(f, c, float4(across / length(across), 0.0));
        SetFrameRow(f, b, float4(cross(FrameRow(f, a).xyz, FrameRow(f, c).xyz), 0.0));
    } else if (align) {
        const float3 d = FrameRow(f, a).xyz;
        cosine = dot(d, v.xyz) / (length(d) * length(v.xyz));
        if (1.0 - cosine < ROTATION_ALIGN_EPSILON) return;
        if (1.0 + cosine < ROTATION_ALIGN_EPSILON) {
            SetFrameRow(f, a, -FrameRow(f, a));
            SetFrameRow(f, c, -FrameRow(f, c));
        } else {
            turn = true;
            axis = cross(d, v.xyz);
            sine = sqrt(max(0.0, 1.0 - cosine * cosine));
        }
    } else {
        const float3x3 p = Rows3(held);
        const float3 d = AttributeVector(n, ATTR_INERTIA, i, float3(0, 0, 0));
        const float3x3 inertia = mul(mul(p, float3x3(d.x, 0, 0, 0, d.y, 0, 0, 0, d.z)), Rows3(f));
        const float3 l = mul(av.xyz, inertia);
        const float3 torque = -cross(av.xyz, l);
        const float3x3 j = inertia + dt * (mul(inertia, CrossMatrix(av.xyz)) - CrossMatrix(l));
        av.xyz += dt * mul(torque, Inverse3(j));
        StoreAttributeVector(n, ATTR_ANGULAR_VELOCITY, i, av.xyz, av.w);
        const float3 w = av.xyz * dt;
        const float square = dot(w, w);
        if (square > 0.0) {
            const float size = sqrt(square);
            const float root = sqrt(square + 1.0);
            turn = true;
            axis = w / size;
            sine = size / root;
            cosine = 1.0 / root;
        }
    }
    if (turn) TurnRows(f, AxisAngle(axis, sine, cosine));
    Rows inverse;
    for (uint k = 0u; k < 3u; ++k) inverse.r[k] = float4(f.r[0][k], f.r[1][k], f.r[2][k], 0.0);
    inverse.r[3] = float4(-dot(f.r[3].xyz, f.r[0].xyz), -dot(f.r[3].xyz, f.r[1].xyz), -dot(f.r[3].xyz, f.r[2].xyz), 1.0);
    // The frame, then (kind 13) its rigid inverse, by one store.
    for (uint k = 0u; k < (rigid ? 2u : 1u); ++k)
        StoreRows(n, k == 0u ? ATTR_ROTATION_FRAME : ATTR_FRAME_INVERSE, i, k == 0u ? f : inverse);
}

// A wrapper's step on the world matrix: the pivot through its 3 x 3 taken off (-1,
// going in) or put back on (+1, coming out) its translation row; the frame as the world
// matrix; the world matrix's 3 x 3 turned by the extra rotation.
void WrapWorld(uint n, uint i, int kind, float sign) {
    // The matrix it starts from, then (the extra rotation) the rotation, by one load.
    Rows w = (Rows)0, extra = (Rows)0;
    for (uint k = 0u; k < (kind == ROTATION_EXTRA ? 2u : 1u); ++k) {
        const Rows m = LoadRows(n, k == 1u ? ATTR_EXTRA_ROTATION : kind == ROTATION_WORLD_FROM_FRAME ? ATTR_ROTATION_FRAME : ATTR_WORLD_MATRIX, i);
        if (k == 0u) w = m;
        else extra = m;
    }
    if (kind == ROTATION_PIVOT) {
        const float4 p = AttributeRow4(n, ATTR_PIVOT, i, 0u);
        w.r[3] += sign * float4(mul(p.xyz, Rows3(w)), p.w);
    } else if (kind == ROTATION_EXTRA) {
        const float3x3 turned = mul(Rows3(w), Rows3(extra));
        for (uint k = 0u; k < 3u; ++k) w.r[k].xyz = turned[k];
    }
    StoreRows(n, ATTR_WORLD_MATRIX, i, w);
}

// The wrappers' steps going in (only the pivot's), the innermost kind, then the
// wrappers' steps coming out, innermost first: one loop over the steps, so each body is
// in the program once.
void RunRotation(uint n, uint i, uint object) {
    uint wrappers[ROTATION_WRAPPERS];
    uint count = 0u;
    int kind = asint(BlockWord(object + 4u));
    while (count < ROTATION_WRAPPERS && object != 0u &&
           (kind == ROTATION_PIVOT || kind == ROTATION_WORLD_FROM_FRAME || kind == ROTATION_EXTRA)) {
        wrappers[count++] = object;
        object = BlockLink(object + 16u);
        kind = object != 0u ? asint(BlockWord(object + 4u)) : 0;
    }
    for (uint step = 0u; step <= 2u * count; ++step) {
        if (step == count) {
            if (object == 0u) continue;
            const uint axes = BlockWord(object + 16u);
            TurnFrame(n, i, kind, (axes & 255u) % 3u, ((axes >> 8) & 255u) % 3u, ((axes >> 16) & 255u) % 3u);
            continue;
        }
        const bool goingIn = step < count;
        const int outer = asint(BlockWord(wrappers[goingIn ? step : 2u * count - step] + 4u));
        if (!goingIn || outer == ROTATION_PIVOT) WrapWorld(n, i, outer, goingIn ? -1.0 : 1.0);
    }
}
