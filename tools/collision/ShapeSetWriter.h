#pragma once
// Writes shape-set ("OC1G") images from the format: a 16-byte header, then after the
// header gap either the type bytes and the packed primitives, or one embedded mesh or
// hull image. Every field can be bent for damaged fixtures.

#include <cstdint>
#include <vector>

#include "engine/collision/ShapeRecords.h"

namespace collisiontest {

struct ShapeSetLayout {
    uint32_t version = 50;
    int8_t gap = 0;      // bytes between the header and the body (filled with 0xEE)
    int8_t count = 0;    // shapes, or the array capacity of an embedded form
    uint8_t form = 0;    // 1 mesh, 2 hull, anything else primitives
    std::vector<int8_t> types;  // primitive form only
    std::vector<uint8_t> body;  // packed primitives, or the embedded image
    int64_t totalSizeDelta = 0;  // added to the true total written at offset 12
};

// 80, 20, 40 and 40 bytes: the record fields packed without alignment.
void PackShapeSetBox(std::vector<uint8_t>& out, const fzgl::S_ORIENTED_BOX& box);
void PackShapeSetSphere(std::vector<uint8_t>& out, const fzgl::S_SPHERE& sphere);
void PackShapeSetCylinder(std::vector<uint8_t>& out, const fzgl::S_CYLINDER& cylinder);
void PackShapeSetCapsule(std::vector<uint8_t>& out, const fzgl::S_CAPSULE& capsule);

std::vector<uint8_t> WriteShapeSetImage(const ShapeSetLayout& layout);
// An embedded mesh (form 1) or hull (form 2) image with the given array capacity.
ShapeSetLayout EmbeddedShapeSet(uint8_t form, const std::vector<uint8_t>& image, int8_t count);

}  // namespace collisiontest
