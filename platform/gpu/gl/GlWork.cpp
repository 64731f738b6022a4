/*
 * Carries out clears, copies, resolves and the window blit with GL calls that name their objects
 * directly, on scratch framebuffers that Start creates and Stop deletes. A clear through a
 * framebuffer, a resolve or a window blit attaches the texture, does the work and detaches it
 * again. Clear, Resolve and ShowInWindow change the scissor test or the write masks, so they call
 * cache.Forget first; otherwise the next draw would count on state that no longer holds. Start has
 * to run before the rest.
 */
#include "platform/gpu/gl/GlWork.h"

#include "platform/gpu/GpuNullBackend.h"
#include "platform/gpu/gl/GlApi.h"
#include "platform/gpu/gl/GlThread.h"

#include <cstring>

namespace plat {

// With ownTexture set, mip and slice count from the start of the texture, so firstLayer is added:
// firstLayer 4 with layer 2 attaches slice 6. Without it, level 0 and the bare layer are passed.
// The branches that attach a texture whole take no notice of `layer`.
void GlAttachView(std::uint32_t fbo, std::uint32_t attachment, const GlViewBacking* view, std::uint32_t layer) {
    // Attaching texture 0 detaches. Clear passes a null view to let go of a texture once its work
    // is done.
    if (!view || !view->texture) {
        glNamedFramebufferTexture(fbo, attachment, 0, 0);
        return;
    }
    // A view over several slices of a 3D texture is layered: a geometry program picks the
    // slice (it starts at slice 0 then).
    if (view->ownTexture && view->target == GL_TEXTURE_3D && view->layers > 1 && view->firstLayer == 0)
        glNamedFramebufferTexture(fbo, attachment, view->texture->value, view->mip);
    else if (view->ownTexture)
        glNamedFramebufferTextureLayer(fbo, attachment, view->texture->value, view->mip, view->firstLayer + layer);
    else if (view->target == GL_TEXTURE_2D_ARRAY || view->target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY)
        glNamedFramebufferTextureLayer(fbo, attachment, view->texture->value, 0, layer);
    else
        glNamedFramebufferTexture(fbo, attachment, view->texture->value, 0);
}

void GlBackend::Work::Start() {
    glCreateFramebuffers(1, &colourFbo);
    glCreateFramebuffers(1, &depthFbo);
    glCreateFramebuffers(1, &drawFbo);
    glCreateFramebuffers(1, &resolveRead);
    glCreateFramebuffers(1, &resolveDraw);
    glCreateFramebuffers(1, &presentRead);
    // Clear gives depthFbo a depth or depth-stencil attachment and no colour, so drawing to and
    // reading from colour are turned off. Left at colour attachment 0, they would name an empty
    // attachment, which some GL versions count as an incomplete framebuffer.
    glNamedFramebufferDrawBuffer(depthFbo, GL_NONE);
    glNamedFramebufferReadBuffer(depthFbo, GL_NONE);
    glCreateProgramPipelines(1, &pipeline);
    glCreateQueries(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, 1, &captureQuery);
    glCreateVertexArrays(1, &vertexArray);
    // Writes to sRGB views encode, as the engine expects; other formats ignore it.
    glEnable(GL_FRAMEBUFFER_SRGB);
}

void GlBackend::Work::Stop() {
    const GLuint fbos[6] = {colourFbo, depthFbo, drawFbo, resolveRead, resolveDraw, presentRead};
    glDeleteFramebuffers(6, fbos);
    glDeleteProgramPipelines(1, &pipeline);
    glDeleteQueries(1, &captureQuery);
    glDeleteVertexArrays(1, &vertexArray);
    // Start does not create indexScratch, so it may still be 0 here; GL ignores the name 0 when
    // deleting.
    glDeleteBuffers(1, &indexScratch);
}

// What `f` and `u` must hold depends on `op`. A target clear reads four floats, a depth clear
// reads the depth from f[0], the flags from u[0] and the stencil value from u[1], and an unordered
// clear of a texture reads four words or a colour.
void GlBackend::Work::Clear(GpuView& view, GpuOp op, const std::vector<float>& f,
                            const std::vector<std::uint32_t>& u) {
    const GlViewBacking* v = GlViewOf(view);
    const GpuFormatInfo* info = GetFormatInfo(view.Desc().format);
    cache.Forget();
    // The engine's clears ignore the scissor and the write masks; GL's honour both.
    glDisable(GL_SCISSOR_TEST);
    if (op == GpuOp::ClearTarget) {
        glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // With ownTexture the layers are attached and cleared in turn: a view with firstLayer 4
        // and layers 3 passes 0, 1 and 2, and GlAttachView adds the 4.
        for (std::uint32_t layer = 0; layer < (v->ownTexture ? v->layers : 1); ++layer) {
            GlAttachView(colourFbo, GL_COLOR_ATTACHMENT0, v, layer);
            // GL leaves a float clear of an integer buffer undefined, so integer formats take the
            // matching call, with the floats cut to whole numbers (3.0 becomes 3).
            if (info->kind == GpuChannelKind::Uint) {
                const GLuint values[4] = {static_cast<GLuint>(f[0]), static_cast<GLuint>(f[1]),
                                          static_cast<GLuint>(f[2]), static_cast<GLuint>(f[3])};
                glClearNamedFramebufferuiv(colourFbo, GL_COLOR, 0, values);
            } else if (info->kind == GpuChannelKind::Sint) {
                const GLint values[4] = {static_cast<GLint>(f[0]), static_cast<GLint>(f[1]), static_cast<GLint>(f[2]),
                                         static_cast<GLint>(f[3])};
                glClearNamedFramebufferiv(colourFbo, GL_COLOR, 0, values);
            } else {
                glClearNamedFramebufferfv(colourFbo, GL_COLOR, 0, f.data());
            }
        }
        // A texture left attached to this framebuffer would keep its storage after its name is
        // deleted.
        GlAttachView(colourFbo, GL_COLOR_ATTACHMENT0, nullptr, 0);
        return;
    }
    if (op == GpuOp::ClearDepth) {
        // The same attachment point has to be used for attaching and for detaching below, so it is
        // chosen once.
        const GLenum attachment = info->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        GlAttachView(depthFbo, attachment, v, 0);
        // A stencil clear asked of a format without stencil is dropped, while a depth clear asked
        // for in the same call still happens. With neither left, the view is attached and detached
        // and nothing is written.
        const bool depth = u[0] & kClearDepth, stencil = (u[0] & kClearStencil) && info->stencil;
        const GLint s = static_cast<GLint>(u[1]);
        if (depth && stencil)
            glClearNamedFramebufferfi(depthFbo, GL_DEPTH_STENCIL, 0, f[0], s);
        else if (depth)
            glClearNamedFramebufferfv(depthFbo, GL_DEPTH, 0, f.data());
        else if (stencil)
            glClearNamedFramebufferiv(depthFbo, GL_STENCIL, 0, &s);
        GlAttachView(depthFbo, attachment, nullptr, 0);
        return;
    }
    // Unordered views: the element is encoded as the null backend encodes it, then
    // written over the view's range.
    GpuResource& r = *view.Resource();
    // Sixteen bytes hold the widest texel, four channels of 32 bits.
    std::uint8_t element[16] = {};
    if (r.Kind() == GpuResourceKind::Buffer) {
        const GlResourceBacking* b = GlResourceOf(r);
        const GpuViewDesc& d = view.Desc();
        if (info && !info->typeless) return; // typed buffer views: not carried out yet
        // Elements become bytes through the stride: in a structured buffer of stride 16,
        // firstElement 3 and elementCount 10 clear 160 bytes from offset 48. Other buffers count
        // in words of 4 bytes.
        const std::uint32_t stride = (static_cast<GpuBuffer&>(r).Desc().miscFlags & kMiscStructured)
                                         ? static_cast<GpuBuffer&>(r).Desc().structureStride
                                         : 4;
        const GLuint word = op == GpuOp::ClearUnorderedUint ? u[0] : 0;
        glClearNamedBufferSubData(b->name->value, GL_R32UI, static_cast<GLintptr>(d.firstElement) * stride,
                                  static_cast<GLsizeiptr>(d.elementCount) * stride, GL_RED_INTEGER, GL_UNSIGNED_INT,
                                  &word);
        return;
    }
    // When the value cannot be encoded in the view's format, the texture is left as it was.
    if (op == GpuOp::ClearUnorderedUint) {
        const std::uint32_t values[4] = {u[0], u[1], u[2], u[3]};
        if (!GpuEncodeBits(view.Desc().format, values, element)) return;
    } else if (!GpuEncodeColor(view.Desc().format, f.data(), element)) {
        return;
    }
    const GlFormat gl = GlFormatOf(view.Desc().format);
    // `element` is a single texel laid out as gl.format and gl.type say, and GL repeats it.
    glClearTexImage(v->texture->value, v->ownTexture ? v->mip : 0, gl.format, gl.type, element);
}

// Both sides are whole subresources from their top left corner. Of the boxes, just the right and
// bottom edges of `from` are read, as width and height.
void GlBackend::Work::Resolve(const GlRegion& from, const GlRegion& to) {
    const GlResourceBacking* a = GlResourceOf(*from.resource);
    const GlResourceBacking* b = GlResourceOf(*to.resource);
    const std::uint32_t mips = static_cast<const GpuTexture2D*>(to.resource)->Desc().mipLevels;
    // Multisampled textures have one mip level, so the source subresource is the array layer
    // itself.
    glNamedFramebufferTextureLayer(resolveRead, GL_COLOR_ATTACHMENT0, a->name->value, 0, from.subresource);
    // The destination may have mips, which come first in the numbering: with 5 mips, subresource
    // 12 is mip 2 of layer 2.
    glNamedFramebufferTextureLayer(resolveDraw, GL_COLOR_ATTACHMENT0, b->name->value, to.subresource % mips,
                                   to.subresource / mips);
    glNamedFramebufferReadBuffer(resolveRead, GL_COLOR_ATTACHMENT0);
    glNamedFramebufferDrawBuffer(resolveDraw, GL_COLOR_ATTACHMENT0);
    cache.Forget();
    glDisable(GL_SCISSOR_TEST); // blits honour the scissor; a resolve covers everything
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const GLint w = static_cast<GLint>(from.box.right), h = static_cast<GLint>(from.box.bottom);
    // Blitting from a multisampled to a single-sampled framebuffer is what resolves the samples;
    // GL demands rectangles of equal size for it.
    glBlitNamedFramebuffer(resolveRead, resolveDraw, 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glNamedFramebufferTexture(resolveRead, GL_COLOR_ATTACHMENT0, 0, 0);
    glNamedFramebufferTexture(resolveDraw, GL_COLOR_ATTACHMENT0, 0, 0);
}

// The window's size is reported even when nothing can be shown. In that case `capture` keeps its
// old contents.
void GlBackend::Work::ShowInWindow(const GlResourceBacking& back, std::uint32_t width, std::uint32_t height,
                                   std::vector<std::uint8_t>* capture, std::uint32_t* shownWidth,
                                   std::uint32_t* shownHeight) {
    int w = 0, h = 0;
    thread->WindowSize(&w, &h);
    *shownWidth = static_cast<std::uint32_t>(w);
    *shownHeight = static_cast<std::uint32_t>(h);
    // GL has no rectangle to blit to while the window has no area, and a back buffer without a GL
    // name has nothing to attach.
    if (w <= 0 || h <= 0 || !back.name) return;
    cache.Forget();
    glNamedFramebufferTexture(presentRead, GL_COLOR_ATTACHMENT0, back.name->value, 0);
    glNamedFramebufferReadBuffer(presentRead, GL_COLOR_ATTACHMENT0);
    glDisable(GL_SCISSOR_TEST); // blits honour the scissor and the write mask
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Texture row 0 is the top of the picture; framebuffer 0 counts rows from the
    // bottom of the window, so the copy lands upside down on purpose.
    const GLint sw = static_cast<GLint>(width), sh = static_cast<GLint>(height);
    // At equal size nearest copies the pixels exactly; linear smooths when the picture is scaled.
    const GLenum filter = (sw == w && sh == h) ? GL_NEAREST : GL_LINEAR;
    // The destination's y runs from h down to 0, which does the turning: source row 0 lands in the
    // window's topmost row.
    glBlitNamedFramebuffer(presentRead, 0, 0, 0, sw, sh, 0, h, w, 0, GL_COLOR_BUFFER_BIT, filter);
    glNamedFramebufferTexture(presentRead, GL_COLOR_ATTACHMENT0, 0, 0);
    if (!capture) return;
    // Four bytes a pixel keep the rows on GL's default pack alignment of 4, so glReadPixels adds
    // no padding between them.
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> upward(row * static_cast<std::size_t>(h));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The back buffer holds the picture just blitted until the buffers are swapped; after a swap
    // its contents are undefined.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, upward.data());
    capture->resize(upward.size());
    // glReadPixels gives the bottom row first, so the rows are reversed: with h = 3, capture row 0
    // comes from row 2 of `upward`.
    for (int y = 0; y < h; ++y)
        std::memcpy(capture->data() + static_cast<std::size_t>(y) * row,
                    upward.data() + static_cast<std::size_t>(h - 1 - y) * row, row);
}

// The extent comes from the source box. In the two direct copies `to` gives just the place where
// the copy starts.
void GlBackend::Work::Copy(const GlRegion& from, const GlRegion& to) {
    const GlResourceBacking* a = GlResourceOf(*from.resource);
    const GlResourceBacking* b = GlResourceOf(*to.resource);
    // When both sides have a GL name the copy stays on the GPU; otherwise it goes through memory
    // at the end of this method.
    if (a->name && b->name) {
        if (from.resource->Kind() == GpuResourceKind::Buffer) {
            // For buffers the box counts bytes along x: left 16 and right 80 copy 64 bytes.
            glCopyNamedBufferSubData(a->name->value, b->name->value, from.box.left, to.box.left,
                                     from.box.right - from.box.left);
            return;
        }
        // Finds mip level and first slice. A 2D texture packs both into the subresource (10 mips,
        // subresource 23: mip 3, slice 2); otherwise the subresource is the mip and the box's
        // front is the slice.
        auto place = [](const GlRegion& g, std::uint32_t& mip, std::uint32_t& z) {
            if (g.resource->Kind() == GpuResourceKind::Texture2D) {
                const std::uint32_t mips = static_cast<const GpuTexture2D*>(g.resource)->Desc().mipLevels;
                mip = g.subresource % mips;
                z = g.subresource / mips;
            } else {
                mip = g.subresource;
                z = g.box.front;
            }
        };
        std::uint32_t fromMip, fromZ, toMip, toZ;
        place(from, fromMip, fromZ);
        place(to, toMip, toZ);
        glCopyImageSubData(a->name->value, a->target, fromMip, from.box.left, from.box.top, fromZ, b->name->value,
                           b->target, toMip, to.box.left, to.box.top, toZ, from.box.right - from.box.left,
                           from.box.bottom - from.box.top, from.box.back - from.box.front);
        return;
    }
    // The bytes are sized and read for the source box, and the write takes the same bytes, so the
    // destination region has to cover the same extent.
    std::vector<std::uint8_t> tight(GlTightSize(*from.resource, from.box));
    GlReadRegion(from, tight.data());
    GlWriteRegion(to, tight.data());
}

} // namespace plat
