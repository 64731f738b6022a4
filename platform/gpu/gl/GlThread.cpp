/*
 * Makes an OpenGL 4.5 core context through EGL on a thread of its own and runs posted work there
 * in order. Start blocks until that thread reports success or a reason; Run then takes the queue
 * in batches and counts finished items, and Wait and WaitFor compare that count with queue places.
 * The queue, the posted count and the sleeping flag are guarded by m_mutex, while the finished
 * count is an atomic raised without it. On destruction the queue is drained before the context is
 * dropped, so work already posted still finds it current.
 */
#include "platform/gpu/gl/GlThread.h"

#include "platform/gpu/gl/GlApi.h"
#include "platform/Window.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <future>

namespace plat {

namespace {

// Matches whole words in a space-separated list, since one extension's name can begin another's:
// looking for "EGL_A" in "EGL_AB EGL_A" passes over the first hit and accepts the second. A null
// list, which EGL answers when the query fails, has no extensions.
bool GlThreadHasExtension(const char* list, const char* name) {
    if (!list) return false;
    const std::size_t n = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name))
        if ((at == list || at[-1] == ' ') && (at[n] == ' ' || at[n] == '\0')) return true;
    return false;
}

} // namespace

std::unique_ptr<GlThread> GlThread::Start(std::string* why, const GlWindowTarget* window) {
    std::unique_ptr<GlThread> gl(new GlThread());
    gl->m_link->thread = gl.get();
    std::promise<std::string> made;
    std::future<std::string> answer = made.get_future();
    GlThread* self = gl.get();
    // `made` is on Start's stack and `window` belongs to the caller. The thread may borrow both
    // because Start waits for the answer, and `window` is last read in MakeContext, before the
    // answer is given.
    gl->m_thread = std::thread([self, &made, window] {
        std::string reason;
        if (!self->MakeContext(&reason, window)) {
            self->DropContext();
            // An empty answer means success, so a failure without a reason still needs some text.
            made.set_value(reason.empty() ? "no context" : reason);
            return;
        }
        made.set_value(std::string());
        self->Run();
        self->DropContext();
    });
    std::string reason = answer.get();
    if (!reason.empty()) {
        // Joined here so that the destructor finds nothing to join and returns early.
        gl->m_thread.join();
        gl->m_stop = true;
        if (why) *why = reason;
        return nullptr;
    }
    return gl;
}

GlThread::~GlThread() {
    {
        // Names released from now on are not posted to a thread that is going; those
        // already posted are deleted by the drain below, with the context still there.
        std::lock_guard<std::mutex> link(m_link->mutex);
        // The link's lock must be gone before the join: the GL thread takes it when finished work
        // drops the last hold on a name, and would otherwise block for good.
        m_link->thread = nullptr;
    }
    if (!m_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Run leaves only with an empty queue, so this waits for the work already posted.
    m_thread.join();
}

// Each handle goes into its member as soon as it is usable, and a failure returns without undoing
// anything: the thread then calls DropContext, which frees whatever was stored.
bool GlThread::MakeWindowDisplay(std::string* why, const GlWindowTarget& window) {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!GlThreadHasExtension(clientExtensions, "EGL_KHR_platform_x11") &&
        !GlThreadHasExtension(clientExtensions, "EGL_EXT_platform_x11")) {
        *why = "EGL cannot draw into X11 windows";
        return false;
    }
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    ::Display* x11 = XOpenDisplay(window.displayName.c_str());
    if (!x11 || !getDisplay) {
        // Not yet in m_x11, so DropContext would not close it.
        if (x11) XCloseDisplay(x11);
        *why = "the window's display did not open";
        return false;
    }
    m_x11 = x11;
    EGLDisplay display = getDisplay(EGL_PLATFORM_X11_KHR, x11, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        *why = "EGL did not initialise on the window's display";
        return false;
    }
    m_display = display;
    // The bound API is per thread and starts as OpenGL ES; without this call eglCreateContext
    // would make an ES context.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *why = "EGL has no OpenGL";
        return false;
    }
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                             EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, wanted, &config, 1, &count) || count < 1) {
        *why = "EGL has no configuration for the window";
        return false;
    }
    m_config = config;
    auto makeSurface = reinterpret_cast<PFNEGLCREATEPLATFORMWINDOWSURFACEEXTPROC>(
        eglGetProcAddress("eglCreatePlatformWindowSurfaceEXT"));
    ::Window id = static_cast<::Window>(window.window);
    // The platform form of this call takes a pointer to the X11 window id, not the id itself.
    EGLSurface surface = makeSurface ? makeSurface(display, config, &id, nullptr) : EGL_NO_SURFACE;
    if (surface == EGL_NO_SURFACE) {
        *why = "EGL cannot draw into the window";
        return false;
    }
    m_surface = surface;
    return true;
}

bool GlThread::MakeContext(std::string* why, const GlWindowTarget* window) {
    if (window ? !MakeWindowDisplay(why, *window) : !MakeSurfacelessDisplay(why)) return false;
    EGLDisplay display = m_display;
    // Robust buffer access where the driver offers it: compute programs index storage
    // with values from data, and GL leaves an access past a buffer undefined otherwise
    // (the programs bound their indices too). A driver that refuses it gets the plain
    // context.
    const EGLint robust[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
                             EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                             EGL_CONTEXT_OPENGL_ROBUST_ACCESS, EGL_TRUE, EGL_NONE};
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, m_config, EGL_NO_CONTEXT, robust);
    if (context == EGL_NO_CONTEXT) context = eglCreateContext(display, m_config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        *why = "the driver has no OpenGL 4.5 core context";
        return false;
    }
    m_context = context;
    // On the surfaceless display m_surface is null, which is EGL_NO_SURFACE; that path has already
    // checked that the display allows it.
    if (!eglMakeCurrent(display, m_surface, m_surface, context)) {
        *why = "the OpenGL context did not become current";
        return false;
    }
    glGetIntegerv(GL_MAX_UNIFORM_BUFFER_BINDINGS, &m_limits.uniformBufferBindings);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &m_limits.textureUnits);
    if (const GLubyte* renderer = glGetString(GL_RENDERER)) m_limits.renderer = reinterpret_cast<const char*>(renderer);
    // The game's adapter probe reads the renderer as the display adapter's text.
    if (!m_limits.renderer.empty()) plat::SetDisplayAdapterDescription(m_limits.renderer.c_str());
    if (m_limits.uniformBufferBindings < kNeededUniformBindings) {
        *why = "the driver has " + std::to_string(m_limits.uniformBufferBindings) +
               " uniform buffer binding points, fewer than the " + std::to_string(kNeededUniformBindings) + " needed";
        return false;
    }
    // Window space as the engine writes it: row 0 at the top, depth from 0 to 1.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // GL's default alignment of 4 would pad a 6-byte row to 8. The region moves pack rows without
    // gaps, so both directions need 1.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    return true;
}

bool GlThread::MakeSurfacelessDisplay(std::string* why) {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!GlThreadHasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        *why = "EGL has no surfaceless platform";
        return false;
    }
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay) {
        *why = "EGL cannot name a platform display";
        return false;
    }
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        *why = "EGL display did not initialise";
        return false;
    }
    m_display = display;
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!GlThreadHasExtension(extensions, "EGL_KHR_surfaceless_context")) {
        *why = "EGL cannot make a context current without a surface";
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *why = "EGL has no OpenGL";
        return false;
    }
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!GlThreadHasExtension(extensions, "EGL_KHR_no_config_context")) {
        // The surface type is named because EGL otherwise asks for window support, which a display
        // without windows may not offer.
        const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(display, wanted, &config, 1, &count) || count < 1) {
            *why = "EGL has no OpenGL configuration";
            return false;
        }
    }
    m_config = config;
    return true;
}

// Runs on the GL thread, after Run or after a failed MakeContext, so each handle is tested. The
// context is released first, because EGL puts off destroying one that is still current.
void GlThread::DropContext() {
    if (m_display) {
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_context) eglDestroyContext(m_display, m_context);
        if (m_surface) eglDestroySurface(m_display, m_surface);
        // The surfaceless display stays initialised: it is one per process, and
        // terminating it unloads the driver with its one-time allocations still
        // held. A window's display goes with its X11 connection, which EGL must not
        // outlive.
        if (m_x11) eglTerminate(m_display);
        eglReleaseThread();
    }
    if (m_x11) XCloseDisplay(static_cast<::Display*>(m_x11));
    m_context = nullptr;
    m_surface = nullptr;
    m_display = nullptr;
    m_x11 = nullptr;
}

void GlThread::WindowSize(int* width, int* height) {
    EGLint w = 0, h = 0;
    if (m_surface) {
        eglQuerySurface(m_display, m_surface, EGL_WIDTH, &w);
        eglQuerySurface(m_display, m_surface, EGL_HEIGHT, &h);
    }
    *width = w;
    *height = h;
}

void GlThread::SwapWindow(int interval) {
    if (!m_surface) return;
    // m_swapInterval starts at -1, so the first swap sets its interval even when that is 0.
    if (interval != m_swapInterval) {
        eglSwapInterval(m_display, interval);
        m_swapInterval = interval;
    }
    eglSwapBuffers(m_display, m_surface);
}

// The answer 0 counts as already run: Reached(0) is true and WaitFor(0) returns at once. Numbering
// and queueing under one lock keep places in queue order.
std::uint64_t GlThread::Post(std::function<void()> work) {
    if (OnThread()) {
        // Work made by work (a release on the GL thread) runs in place, in order.
        work();
        return 0;
    }
    bool wake = false;
    std::uint64_t place = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(work));
        place = ++m_posted;
        // A GL thread that is busy looks at the queue again, under this lock, before it sleeps, so
        // it needs no notification.
        wake = m_sleeping;
    }
    if (wake) m_wake.notify_one();
    return place;
}

void GlThread::Wait() {
    std::uint64_t target = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        target = m_posted;
    }
    WaitFor(target);
}

void GlThread::WaitFor(std::uint64_t target) {
    // The GL thread would be waiting for itself to finish.
    if (OnThread()) return;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_completed.load() < target) {
        // m_wakeAt keeps the lowest target. With waiters for 10 and 7 it holds 7; reaching 7
        // resets it and wakes both, and the waiter for 10 goes round again and registers 10.
        if (m_wakeAt.load() > target) m_wakeAt.store(target);
        // Checked again after registering: the GL thread may have passed the target
        // between the first check and the registration, and then it wakes no one.
        if (m_completed.load() >= target) break;
        m_done.wait(lock);
    }
}

bool GlThread::Idle() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Compares counts because an empty queue is not enough: Run may have taken items into its
    // batch that have not run yet.
    return m_completed.load() == m_posted;
}

void GlThread::Run() {
    std::deque<std::function<void()>> batch;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        while (!m_stop && m_queue.empty()) {
            m_sleeping = true;
            m_wake.wait(lock);
            m_sleeping = false;
        }
        if (m_queue.empty()) return; // stopping, nothing left
        // Takes the whole queue under one lock, so posters do not contend with running work. Order
        // holds because the batch is emptied before the next swap.
        batch.swap(m_queue);
        lock.unlock();
        while (!batch.empty()) {
            batch.front()();
            batch.pop_front(); // what the work held goes now, on this thread
            // This thread alone writes m_completed, so a load and a later store lose no count.
            const std::uint64_t done = m_completed.load() + 1;
            // Each call clears one error flag, hence the loop. It runs before the item counts as
            // done, so a waiter that returns sees its errors in Errors(). The first 16 are
            // printed, later ones just counted.
            for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
                if (m_errors.fetch_add(1) < 16)
                    std::fprintf(stderr, "GL error 0x%04X in work item %llu\n", error,
                                 static_cast<unsigned long long>(done));
            }
            // Stored before m_wakeAt is read, while WaitFor registers before it checks the count
            // again. Whichever comes first, one side sees the other, so no waiter sleeps past its
            // target.
            m_completed.store(done);
            if (done >= m_wakeAt.load()) {
                // Under the lock, so a waiter between its check and its sleep is not missed.
                std::lock_guard<std::mutex> wakeLock(m_mutex);
                m_wakeAt.store(~0ull);
                m_done.notify_all();
            }
        }
        lock.lock();
    }
}

} // namespace plat
