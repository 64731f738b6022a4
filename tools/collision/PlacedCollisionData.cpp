/*
 * Turns raw mesh or hull bytes into a placed shape: the bytes are validated into a view, then an
 * instance with an identity transform is pointed at that view. SetInstanceTransform can move it
 * afterwards.
 */
#include "tools/collision/PlacedCollisionData.h"

#include "engine/math/Math.h"

namespace collisiontest {

namespace {

void IdentityInstance(fzgl::S_SHAPE_INSTANCE* instance) {
    Matrix44Identity(&instance->matrix);
    instance->scale = 1.0f;
}

}  // namespace

bool PlacedMesh::Load(std::vector<uint8_t> image, bool computePlanes, bool mirrored) {
    bytes = std::move(image);
    planes.clear();
    error = fzgl::ValidateMeshImage(bytes.data(), bytes.size(), &view);
    if (error != fzgl::MeshImageError::None) return false;
    if (computePlanes) {
        planes.resize(view.triangleCount);
        fzgl::ComputeMeshPlanes(view, planes.data());
        // The view borrows the vector's storage, so resizing planes later would leave this pointer
        // dangling.
        view.planes = planes.data();
    }
    IdentityInstance(&instance);
    instance.mirrored = mirrored ? 1 : 0;
    instance.data = &view;
    return true;
}

bool PlacedHull::Load(std::vector<uint8_t> image) {
    bytes = std::move(image);
    error = fzgl::ValidateHullImage(bytes.data(), bytes.size(), &view);
    if (error != fzgl::HullImageError::None) return false;
    IdentityInstance(&instance);
    instance.data = &view;
    return true;
}

void SetInstanceTransform(fzgl::S_SHAPE_INSTANCE* instance, const Quaternion& rotation, float scale,
                          const Vector4& translation) {
    const Vector4 s{scale, scale, scale, 1.0f};
    Matrix44FromScaleRotationTranslation(&instance->matrix, &s, &rotation, &translation);
    // The scale is stored beside the matrix that already contains it, so both must change
    // together.
    instance->scale = scale;
}

}  // namespace collisiontest
