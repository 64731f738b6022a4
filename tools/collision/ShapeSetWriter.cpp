/*
 * Builds a shape-set image as a growing byte vector. Callers pack primitives into a body with the
 * Pack functions, or wrap a finished image with EmbeddedShapeSet, then pass the layout to
 * WriteShapeSetImage. Type bytes and body must be filled in matching order by the caller, since
 * nothing here compares them with count or form.
 */
#include "tools/collision/ShapeSetWriter.h"

#include "tools/collision/ImageBytes.h"

namespace collisiontest {

namespace {

// Grows the buffer first, because PutImageF32 writes at an offset into the last four bytes.
void AppendShapeSetF32(std::vector<uint8_t>& out, float f) {
    out.resize(out.size() + 4);
    PutImageF32(out, out.size() - 4, f);
}
void AppendShapeSetVector(std::vector<uint8_t>& out, const Vector4& v) {
    AppendShapeSetF32(out, v.x);
    AppendShapeSetF32(out, v.y);
    AppendShapeSetF32(out, v.z);
    AppendShapeSetF32(out, v.w);
}

}  // namespace

void PackShapeSetBox(std::vector<uint8_t>& out, const fzgl::S_ORIENTED_BOX& box) {
    AppendShapeSetVector(out, box.centre);
    for (const Vector4& axis : box.axis) AppendShapeSetVector(out, axis);
    AppendShapeSetVector(out, box.halfExtents);
}

void PackShapeSetSphere(std::vector<uint8_t>& out, const fzgl::S_SPHERE& sphere) {
    AppendShapeSetVector(out, sphere.centre);
    AppendShapeSetF32(out, sphere.radius);
}

void PackShapeSetCylinder(std::vector<uint8_t>& out, const fzgl::S_CYLINDER& cylinder) {
    AppendShapeSetVector(out, cylinder.centre);
    AppendShapeSetVector(out, cylinder.axis);
    AppendShapeSetF32(out, cylinder.halfHeight);
    AppendShapeSetF32(out, cylinder.radius);
}

void PackShapeSetCapsule(std::vector<uint8_t>& out, const fzgl::S_CAPSULE& capsule) {
    AppendShapeSetVector(out, capsule.centre);
    AppendShapeSetVector(out, capsule.axis);
    AppendShapeSetF32(out, capsule.halfLength);
    AppendShapeSetF32(out, capsule.radius);
}

std::vector<uint8_t> WriteShapeSetImage(const ShapeSetLayout& layout) {
    std::vector<uint8_t> out(16, 0);
    out[0] = 'O';
    out[1] = 'C';
    out[2] = '1';
    out[3] = 'G';
    PutImageU32(out, 4, layout.version);
    // A negative gap is still stored as its raw byte but adds no padding.
    out[9] = static_cast<uint8_t>(layout.gap);
    out[10] = static_cast<uint8_t>(layout.count);
    out[11] = layout.form;
    if (layout.gap > 0) out.resize(out.size() + static_cast<size_t>(layout.gap), 0xEE);
    for (int8_t type : layout.types) out.push_back(static_cast<uint8_t>(type));
    out.insert(out.end(), layout.body.begin(), layout.body.end());
    // Written last, once the final size is known: gap 4, two types and a 40-byte body give 16 + 4
    // + 2 + 40 = 62, and a delta of -1 stores 61.
    PutImageU32(out, 12, static_cast<uint32_t>(static_cast<int64_t>(out.size()) + layout.totalSizeDelta));
    return out;
}

// Leaves types empty and gap 0, so the image starts at offset 16.
ShapeSetLayout EmbeddedShapeSet(uint8_t form, const std::vector<uint8_t>& image, int8_t count) {
    ShapeSetLayout layout;
    layout.form = form;
    layout.count = count;
    layout.body = image;
    return layout;
}

}  // namespace collisiontest
