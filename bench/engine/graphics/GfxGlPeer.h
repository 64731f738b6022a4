/*
 * Open makes a GL context current on the calling thread and builds every object the draws use, so
 * it must return true before anything else is called, and all later calls must come from that same
 * thread. A frame is then a run of Draw calls, or of Rect calls closed by FlushRects so that a
 * part-filled batch is drawn too. FinishAndCheck ends the frame by reading one pixel back and
 * clearing the target for the next. All of it exists only when OVT_BENCH_GL is defined.
 */
#pragma once
// The natural peer of the graphics benchmarks: the same draws issued as GL calls on a
// surfaceless GL 4.5 context of the calling thread, into a 16 x 16 target. Each draw
// binds one of two programs, two textures with a sampler, three vec4 constants and
// one of two vertex buffers, and draws a triangle over the target.
#ifdef OVT_BENCH_GL
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <cstdint>
#include <cstdio>

namespace gfxbench {

class GlPeer {
public:
    bool Open() {
        auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getDisplay) return false;
        m_display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, &major, &minor) || !eglBindAPI(EGL_OPENGL_API)) {
            return false;
        }
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        EGLConfig config = EGL_NO_CONFIG_KHR;
        const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
        EGLint count = 0;
        // No window or pbuffer is ever created, so the config matters only to context creation.
        // When none matches, the context is asked for without one.
        if (!eglChooseConfig(m_display, wanted, &config, 1, &count) || count < 1) config = EGL_NO_CONFIG_KHR;
        m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, attributes);
        // With no surface there is no default framebuffer to draw into; Build binds one of its
        // own.
        if (m_context == EGL_NO_CONTEXT || !eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context)) {
            return false;
        }
        if (!Build()) {
            std::fprintf(stderr, "GL peer: building the scene failed\n");
            return false;
        }
        return true;
    }
    ~GlPeer() {
        if (m_context != EGL_NO_CONTEXT) {
            // A context that is still current is not destroyed until it is let go, so it is
            // released first. The GL objects are not deleted one by one: they go with the context,
            // which shares with no other.
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(m_display, m_context);
        }
        // The surfaceless display is one per process and shared with the GL backend, whose
        // context is still current on its own thread here: terminating it would pull the
        // driver from under that context and unload it with its one-time allocations held.
        if (m_display != EGL_NO_DISPLAY) eglReleaseThread();
    }

    // Successive draws alternate every binding but the sampler. Draw 0 takes program 0, textures 0
    // and 1 and buffer 0; draw 1 takes program 1, textures 1 and 0 and buffer 1. The vertex array
    // and framebuffer stay bound from Build.
    void Draw(int i) {
        glUseProgram(m_programs[i & 1]);
        glBindTextureUnit(0, m_textures[i & 1]);
        glBindSampler(0, m_sampler);
        glBindTextureUnit(1, m_textures[(i + 1) & 1]);
        glBindSampler(1, m_sampler);
        for (int k = 0; k < 3; ++k) {
            const float v[4] = {0.25f * static_cast<float>(i), 0.0f, 0.0f, 0.0f};
            // Elements of a uniform array have consecutive locations, so the location of c plus k
            // is c[k]. glUniform4fv writes to the program in use, which is why glUseProgram comes
            // first.
            glUniform4fv(m_constants[i & 1] + k, 1, v);
        }
        glBindVertexBuffer(0, m_vertexBuffers[i & 1], 0, 16);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    // One 2D rectangle: four vertices into the batch, drawn 256 at a time with 16-bit
    // indices, as a 2D batch is.
    void Rect(int i) {
        // Places the rectangle in an 8 x 8 grid of quarter-unit cells over clip space, repeating
        // after 64: i = 9 gives x = -0.75, y = -0.75. The pixel FinishAndCheck reads lies in the
        // cell of i = 36, so a frame of fewer rectangles counted from 0 fails its check.
        const float x = static_cast<float>(i % 8) * 0.25f - 1.0f, y = static_cast<float>((i / 8) % 8) * 0.25f - 1.0f;
        float* v = m_rectVertices + 16 * m_rects;
        const float corners[16] = {x, y, 0, 1, x, y + 0.25f, 0, 1, x + 0.25f, y + 0.25f, 0, 1, x + 0.25f, y, 0, 1};
        for (int k = 0; k < 16; ++k) v[k] = corners[k];
        // Flushing as soon as the batch is full keeps m_rects below 256 on entry, so the 16 floats
        // written above always fit.
        if (++m_rects == kRectsPerBatch) FlushRects();
    }
    void FlushRects() {
        if (m_rects == 0) return;
        // Four vertices of 16 bytes make 64 bytes a rectangle: 3 rectangles upload 192 bytes and
        // draw 18 indices.
        glNamedBufferSubData(m_rectBuffer, 0, static_cast<GLsizeiptr>(m_rects) * 64, m_rectVertices);
        glUseProgram(m_programs[0]);
        glBindTextureUnit(0, m_textures[0]);
        glBindSampler(0, m_sampler);
        glBindVertexBuffer(0, m_rectBuffer, 0, 16);
        glDrawElements(GL_TRIANGLES, m_rects * 6, GL_UNSIGNED_SHORT, nullptr);
        m_rects = 0;
    }

    // Finishes the frame; true when GL reported no error and the centre pixel was drawn.
    bool FinishAndCheck() {
        // Reading into client memory makes GL finish the frame's draws first. The read must come
        // before the clear, and the clear keeps this frame's pixels from passing the next frame's
        // check.
        std::uint8_t pixel[4] = {};
        glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        const bool drawn = pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0;
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // The error is queried before drawn is tested, so the flag is taken off even when nothing
        // was drawn. GL holds an error until it is asked for, so one query covers the whole frame.
        return glGetError() == GL_NO_ERROR && drawn;
    }

private:
    // Returns 0 on failure, which GL never uses as the name of a shader.
    GLuint Compile(GLenum kind, const char* source) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        return ok ? shader : 0;
    }
    bool Build() {
        static const char* kVertex = "#version 450 core\nlayout(location = 0) in vec4 position;\n"
                                     "void main() { gl_Position = position; }\n";
        // All three elements of c feed the colour; a uniform that did not would be dropped by the
        // linker and have no location.
        static const char* kPixel = "#version 450 core\nlayout(binding = 0) uniform sampler2D t0;\n"
                                    "layout(binding = 1) uniform sampler2D t1;\nuniform vec4 c[3];\n"
                                    "out vec4 colour;\nvoid main() { colour = texture(t0, vec2(0.5)) * 0.5 + "
                                    "texture(t1, vec2(0.5)) * 0.5 + (c[0] + c[1] + c[2]) * 0.001; }\n";
        for (int i = 0; i < 2; ++i) {
            const GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), ps = Compile(GL_FRAGMENT_SHADER, kPixel);
            if (!vs || !ps) return false;
            m_programs[i] = glCreateProgram();
            glAttachShader(m_programs[i], vs);
            glAttachShader(m_programs[i], ps);
            glLinkProgram(m_programs[i]);
            GLint linked = 0;
            glGetProgramiv(m_programs[i], GL_LINK_STATUS, &linked);
            if (!linked) return false;
            m_constants[i] = glGetUniformLocation(m_programs[i], "c");
        }
        std::uint8_t texels[16 * 16 * 4];
        // 200 of 255 is about 0.78, and two halves of it add up to the same, so a covered pixel is
        // not black even when the constants are 0. FinishAndCheck relies on this.
        for (std::uint8_t& t : texels) t = 200;
        glCreateTextures(GL_TEXTURE_2D, 2, m_textures);
        for (GLuint texture : m_textures) {
            glTextureStorage2D(texture, 1, GL_RGBA8, 16, 16);
            glTextureSubImage2D(texture, 0, 0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        }
        glCreateSamplers(1, &m_sampler);
        // The corners (-1, -1), (3, -1) and (-1, 3) reach past clip space, so one triangle covers
        // the whole target.
        const float triangle[12] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
        glCreateBuffers(2, m_vertexBuffers);
        for (GLuint buffer : m_vertexBuffers) glNamedBufferStorage(buffer, sizeof(triangle), triangle, 0);
        glCreateVertexArrays(1, &m_vertexArray);
        glEnableVertexArrayAttrib(m_vertexArray, 0);
        glVertexArrayAttribFormat(m_vertexArray, 0, 4, GL_FLOAT, GL_FALSE, 0);
        // Format and binding are fixed here once; Draw and FlushRects only change which buffer
        // feeds binding 0.
        glVertexArrayAttribBinding(m_vertexArray, 0, 0);
        glBindVertexArray(m_vertexArray);
        std::uint16_t indices[kRectsPerBatch * 6];
        for (int q = 0; q < kRectsPerBatch; ++q) {
            // Rectangle 1 starts at vertex 4 and gets 4, 5, 6, 4, 6, 7. The last vertex of a full
            // batch is 1023, well within 16 bits.
            const std::uint16_t b = static_cast<std::uint16_t>(4 * q);
            const std::uint16_t six[6] = {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2), b,
                                          static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)};
            for (int k = 0; k < 6; ++k) indices[6 * q + k] = six[k];
        }
        glCreateBuffers(1, &m_rectIndices);
        glNamedBufferStorage(m_rectIndices, sizeof(indices), indices, 0);
        glVertexArrayElementBuffer(m_vertexArray, m_rectIndices);
        glCreateBuffers(1, &m_rectBuffer);
        // This storage is rewritten by every flush, which glNamedBufferSubData allows only with
        // the dynamic flag. The other buffers get their contents here and never change.
        glNamedBufferStorage(m_rectBuffer, sizeof(m_rectVertices), nullptr, GL_DYNAMIC_STORAGE_BIT);
        glCreateTextures(GL_TEXTURE_2D, 1, &m_target);
        glTextureStorage2D(m_target, 1, GL_RGBA8, 16, 16);
        glCreateFramebuffers(1, &m_framebuffer);
        glNamedFramebufferTexture(m_framebuffer, GL_COLOR_ATTACHMENT0, m_target, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glViewport(0, 0, 16, 16);
        return m_constants[0] >= 0 && glGetError() == GL_NO_ERROR &&
               glCheckNamedFramebufferStatus(m_framebuffer, GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    GLuint m_programs[2] = {};
    GLint m_constants[2] = {};
    GLuint m_textures[2] = {};
    GLuint m_sampler = 0;
    GLuint m_vertexBuffers[2] = {};
    GLuint m_vertexArray = 0;
    GLuint m_target = 0;
    GLuint m_framebuffer = 0;
    static constexpr int kRectsPerBatch = 256;
    GLuint m_rectIndices = 0;
    GLuint m_rectBuffer = 0;
    // Vertices gathered by Rect until a flush. Its size, 256 x 16 floats or 16384 bytes, is also
    // the size of m_rectBuffer.
    float m_rectVertices[kRectsPerBatch * 16] = {};
    int m_rects = 0;
};

} // namespace gfxbench
#endif
