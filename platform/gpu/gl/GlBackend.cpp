/*
 * Turns the engine's calls for resources, views, copies, clears, queries and mapping into closures
 * posted to the one thread that owns the GL context. Creation attaches a backing at once, but its
 * GlName gets a value only when the queued creation closure runs, so name values are read inside
 * later closures and not on the calling thread. Closures keep what they touch alive through a
 * GlHeld or a shared GlName, and the caller's bytes are packed before posting. Progress comes back
 * through queue places: touchedAt for staging bytes, and tickets with workMark for queries.
 */
#include "platform/gpu/gl/GlBackend.h"

#include "platform/gpu/GpuNullBackend.h"
#include "platform/gpu/gl/GlApi.h"
#include "platform/gpu/gl/GlObjects.h"
#include "platform/gpu/gl/GlThread.h"
#include "platform/gpu/gl/GlWork.h"

#include <cstring>

namespace plat {

namespace {

// Judges the format the storage really got, so a typeless texture that GlStorageFormat stored as
// colour counts as colour here.
bool GlIsDepthFormat(std::uint32_t internal) {
    return internal == GL_DEPTH_COMPONENT16 || internal == GL_DEPTH_COMPONENT32F || internal == GL_DEPTH24_STENCIL8 ||
           internal == GL_DEPTH32F_STENCIL8;
}

// A typeless family shared by colour and depth formats is stored as colour unless the
// resource is bound as depth: views reinterpret only within one kind in GL.
GlFormat GlStorageFormat(GpuFormat format, std::uint32_t bindFlags) {
    // An R32Typeless texture without the depth flag becomes R32Float storage, which colour views
    // can reinterpret. With the flag it falls through to GlFormatOf like other formats.
    if (!(bindFlags & kBindDepthStencil)) {
        if (format == GpuFormat::R32Typeless) return GlFormatOf(GpuFormat::R32Float);
        if (format == GpuFormat::R16Typeless) return GlFormatOf(GpuFormat::R16Unorm);
    }
    return GlFormatOf(format);
}

GlFormat GlViewFormat(const GlResourceBacking& resource, GpuFormat viewFormat) {
    // GL lets a depth texture be viewed only in its own internal format, so the requested format
    // is dropped here. CreateViewBacking still looks at the requested format afterwards to choose
    // between depth and stencil reads.
    if (GlIsDepthFormat(resource.storage.internalFormat)) return resource.storage;
    return GlFormatOf(viewFormat);
}

} // namespace

std::unique_ptr<GlBackend> GlBackend::Create(std::string* why, const GlWindowTarget* window) {
    // The thread is started before the backend exists, so a constructed backend has one to post
    // to. On failure the caller gets null.
    std::unique_ptr<GlThread> thread = GlThread::Start(why, window);
    if (!thread) return nullptr;
    return std::unique_ptr<GlBackend>(new GlBackend(std::move(thread)));
}

GlBackend::GlBackend(std::unique_ptr<GlThread> thread) : m_thread(std::move(thread)), m_work(new Work()) {
    Work* work = m_work.get();
    work->thread = m_thread.get();
    // Posted from the constructor, so Start is queued ahead of the closures that later calls post
    // and that use the same Work.
    m_thread->Post([work] { work->Start(); });
}

GlBackend::~GlBackend() {
    Work* work = m_work.get();
    m_thread->Post([work] { work->Stop(); });
    // The reset must be explicit. Members are destroyed in reverse order of declaration, so m_work
    // would otherwise go before m_thread while queued closures still hold the raw Work pointer,
    // the Stop just posted among them.
    m_thread.reset(); // drains the queue and drops the context
}

void GlBackend::Drain() { m_thread->Wait(); }

// Builds up to three things: a CPU copy for staging and dynamic resources, a packed copy of the
// initial bytes, and the GL object, which is made later on the GL thread. Staging resources stop
// after the first two and have no GL object.
GpuResult GlBackend::CreateStorage(GpuResource& resource, const GpuSubresourceData* initial) {
    auto* backing = new GlResourceBacking();
    resource.SetBacking(backing);
    const std::uint32_t count = resource.SubresourceCount();
    const bool staging = resource.Usage() == kUsageStaging;
    if (staging || resource.Usage() == kUsageDynamic) {
        backing->cpu.resize(count);
        for (std::uint32_t sub = 0; sub < count; ++sub) {
            const GpuSubresourceShape s = resource.Shape(sub);
            // One zero-filled block per subresource, laid out with the pitches Shape gives, which
            // Map hands out with the pointer. A depthPitch of 1024 and a depth of 2 give 2048
            // bytes.
            backing->cpu[sub].assign(static_cast<std::size_t>(s.depthPitch) * s.depth, 0);
        }
    }
    // Initial bytes are packed now: the caller's memory is free once creation returns.
    std::vector<std::vector<std::uint8_t>> packed(initial ? count : 0);
    for (std::uint32_t sub = 0; initial && sub < count; ++sub) {
        // A subresource without data keeps an empty entry in `packed`, which the creation closure
        // skips, so its texels are left unset in the GL texture.
        if (!initial[sub].data) continue;
        const GpuSubresourceShape s = resource.Shape(sub);
        packed[sub] = GlPackRows(resource, GpuBox{0, 0, 0, s.width, s.height, s.depth},
                                 static_cast<const std::uint8_t*>(initial[sub].data), initial[sub].rowPitch,
                                 initial[sub].slicePitch);
        // The CPU copy gets the initial bytes as well, so a first Map shows them instead of zeros.
        if (!backing->cpu.empty())
            GlWriteCpu(GlRegion{&resource, sub, GpuBox{0, 0, 0, s.width, s.height, s.depth}}, packed[sub].data());
    }
    // The backing's name stays null for staging resources. CreateViewBacking tests for that before
    // it makes a GL view.
    if (staging) return kGpuOk;

    if (resource.Kind() == GpuResourceKind::Buffer) {
        backing->name = GlMakeName(*m_thread, GlName::Buffer);
    } else {
        backing->name = GlMakeName(*m_thread, GlName::Texture);
        backing->storage = GlStorageFormat(resource.Format(), resource.BindFlags());
        // A zero internal format means the format has no GL counterpart. It is refused here,
        // before anything is posted.
        if (!backing->storage.internalFormat) return kGpuInvalidArg;
    }
    std::shared_ptr<GlName> name = backing->name;
    auto held = std::make_shared<GlHeld>(std::vector<GpuObject*>{&resource});
    auto bytes = std::make_shared<std::vector<std::vector<std::uint8_t>>>(std::move(packed));
    GpuResource* r = &resource;
    const GlFormat storage = backing->storage;
    m_thread->Post([name, held, bytes, r, storage, backing] {
        if (r->Kind() == GpuResourceKind::Buffer) {
            const auto& desc = static_cast<GpuBuffer*>(r)->Desc();
            glCreateBuffers(1, &name->value);
            // The storage is immutable in size. GL_DYNAMIC_STORAGE_BIT is what lets
            // glNamedBufferSubData change its contents later; without the flag GL rejects such
            // writes. A null pointer leaves the contents undefined.
            glNamedBufferStorage(name->value, desc.byteWidth, bytes->empty() ? nullptr : (*bytes)[0].data(),
                                 GL_DYNAMIC_STORAGE_BIT);
            return;
        }
        if (r->Kind() == GpuResourceKind::Texture3D) {
            const auto& d = static_cast<GpuTexture3D*>(r)->Desc();
            backing->target = GL_TEXTURE_3D;
            glCreateTextures(GL_TEXTURE_3D, 1, &name->value);
            glTextureStorage3D(name->value, d.mipLevels, storage.internalFormat, d.width, d.height, d.depth);
        } else {
            const auto& d = static_cast<GpuTexture2D*>(r)->Desc();
            // Arrays even for one slice: an array's views may be 2D, arrays, cubes.
            if (d.sample.count > 1) {
                backing->target = GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
                glCreateTextures(backing->target, 1, &name->value);
                glTextureStorage3DMultisample(name->value, d.sample.count, storage.internalFormat, d.width, d.height,
                                              d.arraySize, GL_TRUE);
            } else {
                backing->target = GL_TEXTURE_2D_ARRAY;
                glCreateTextures(backing->target, 1, &name->value);
                glTextureStorage3D(name->value, d.mipLevels, storage.internalFormat, d.width, d.height, d.arraySize);
            }
        }
        // Without initial data `bytes` has no entries and the loop does nothing. The upload must
        // follow the storage calls above, since there is no texture to write to before them.
        for (std::uint32_t sub = 0; sub < bytes->size(); ++sub) {
            if ((*bytes)[sub].empty()) continue;
            const GpuSubresourceShape s = r->Shape(sub);
            GlWriteRegion(GlRegion{r, sub, GpuBox{0, 0, 0, s.width, s.height, s.depth}}, (*bytes)[sub].data());
        }
    });
    return kGpuOk;
}

// Works out a target, a mip range and a layer range from the view's description, then posts one
// glTextureView call. Buffers, staging resources and non-shader views of 3D textures return early
// without a GL view of their own.
GpuResult GlBackend::CreateViewBacking(GpuView& view) {
    GpuResource& r = *view.Resource();
    GlResourceBacking* rb = GlResourceOf(r);
    auto* backing = new GlViewBacking();
    view.SetBacking(backing);
    if (r.Kind() == GpuResourceKind::Buffer || !rb->name) return kGpuOk; // buffer views bind the buffer itself
    const GpuViewDesc& d = view.Desc();
    const bool multisampled = r.SampleCount() > 1;
    std::uint32_t firstMip = d.mostDetailedMip, mips = 1, firstLayer = d.firstSlice, layers = d.arraySize;
    // A description that gives no slice count is taken as one slice, since GL refuses a view with
    // zero layers.
    if (layers == 0) layers = 1;
    std::uint32_t target = 0;
    if (view.ViewKind() == GpuViewKind::Shader) {
        mips = d.mipLevels;
        switch (static_cast<GpuShaderViewDim>(d.dimension)) {
        case GpuShaderViewDim::Texture2D: target = GL_TEXTURE_2D; layers = 1; break;
        case GpuShaderViewDim::Texture2DArray: target = GL_TEXTURE_2D_ARRAY; break;
        case GpuShaderViewDim::Texture2DMs: target = GL_TEXTURE_2D_MULTISAMPLE; layers = 1; break;
        case GpuShaderViewDim::Texture2DMsArray: target = GL_TEXTURE_2D_MULTISAMPLE_ARRAY; break;
        case GpuShaderViewDim::Texture3D: target = GL_TEXTURE_3D; firstLayer = 0; layers = 1; break;
        case GpuShaderViewDim::TextureCube: target = GL_TEXTURE_CUBE_MAP; layers = 6; break;
        // The description counts cubes and GL counts faces: an arraySize of 2 asks for 12 layers.
        case GpuShaderViewDim::TextureCubeArray: target = GL_TEXTURE_CUBE_MAP_ARRAY; layers = d.arraySize * 6; break;
        default: return kGpuInvalidArg;
        }
    } else if (r.Kind() == GpuResourceKind::Texture3D) {
        // A 3D view cannot narrow the depth range: attach the texture's own slices.
        backing->texture = rb->name;
        // Marks the texture as the resource's own and not a narrowed view, so mip and firstLayer
        // must be applied when it is attached or bound. Views made by glTextureView number their
        // levels and layers from 0 and leave both fields unset.
        backing->ownTexture = true;
        backing->mip = d.mostDetailedMip;
        backing->firstLayer = d.firstSlice;
        backing->layers = layers;
        backing->target = GL_TEXTURE_3D;
        return kGpuOk;
    } else {
        target = multisampled ? (layers > 1 ? GL_TEXTURE_2D_MULTISAMPLE_ARRAY : GL_TEXTURE_2D_MULTISAMPLE)
                              : (layers > 1 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D);
    }
    // Multisample textures have a single level, so whatever mip range the description holds is
    // replaced by level 0.
    if (multisampled) {
        firstMip = 0;
        mips = 1;
    }
    const GlFormat format = GlViewFormat(*rb, d.format);
    if (!format.internalFormat) return kGpuInvalidArg;
    backing->texture = GlMakeName(*m_thread, GlName::Texture);
    backing->target = target;
    backing->layers = layers;
    std::shared_ptr<GlName> name = backing->texture, source = rb->name;
    const GpuFormat viewFormat = d.format;
    const bool shaderView = view.ViewKind() == GpuViewKind::Shader;
    m_thread->Post([name, source, target, format, firstMip, mips, firstLayer, layers, viewFormat, shaderView] {
        // glGenTextures and not glCreateTextures: glTextureView needs a name that has no target
        // yet and fails on one that was already given a type.
        glGenTextures(1, &name->value);
        glTextureView(name->value, target, source->value, format.internalFormat, firstMip, mips, firstLayer, layers);
        if (!shaderView) return;
        // Tests the engine's format, because GlViewFormat has already replaced the GL format by
        // the resource's own. Sampling a combined format yields depth unless this mode asks for
        // stencil.
        if (viewFormat == GpuFormat::X24TypelessG8Uint || viewFormat == GpuFormat::X32TypelessG8X24Uint)
            glTextureParameteri(name->value, GL_DEPTH_STENCIL_TEXTURE_MODE, GL_STENCIL_INDEX);
        if (viewFormat == GpuFormat::A8Unorm) {
            // The single channel is stored as red. The swizzle returns it as alpha with zero
            // colour, so a stored 0.5 samples as (0, 0, 0, 0.5).
            const GLint swizzle[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
            glTextureParameteriv(name->value, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        }
    });
    return kGpuOk;
}

void GlBackend::Execute(const GpuCall& call, const GpuPipelineState& state) {
    switch (call.op) {
    case GpuOp::ClearTarget:
    case GpuOp::ClearDepth:
    case GpuOp::ClearUnorderedUint:
    case GpuOp::ClearUnorderedFloat: ExecuteClear(call); return;
    case GpuOp::CopyResource:
    case GpuOp::CopySubresourceRegion: ExecuteCopy(call); return;
    case GpuOp::UpdateSubresource: ExecuteUpdate(call); return;
    case GpuOp::Begin:
    case GpuOp::End: ExecuteQuery(call); return;
    case GpuOp::Flush: m_thread->Post([] { glFlush(); }); return;
    case GpuOp::ResolveSubresource: {
        auto* dst = static_cast<GpuResource*>(call.objects[0]);
        auto* src = static_cast<GpuResource*>(call.objects[1]);
        // Objects and subresources both come destination first: u[0] is the destination's index
        // and u[1] the source's. The box is the whole source level, one slice deep, and the same
        // box is used on both sides.
        const GpuSubresourceShape s = src->Shape(call.u[1]);
        const GlRegion from{src, call.u[1], GpuBox{0, 0, 0, s.width, s.height, 1}};
        const GlRegion to{dst, call.u[0], from.box};
        auto held = std::make_shared<GlHeld>(std::vector<GpuObject*>{dst, src});
        Work* work = m_work.get();
        m_thread->Post([work, held, from, to] { work->Resolve(from, to); });
        return;
    }
    case GpuOp::GenerateMips: {
        auto* view = static_cast<GpuView*>(call.objects[0]);
        auto held = std::make_shared<GlHeld>(std::vector<GpuObject*>{view});
        m_thread->Post([held, view] {
            // The backing is read inside the closure because the texture's name is filled in by an
            // earlier one on the same thread. The closure uses a raw view pointer, and `held`
            // keeps that view alive until it has run.
            const GlViewBacking* v = GlViewOf(*view);
            if (v->texture) glGenerateTextureMipmap(v->texture->value);
        });
        return;
    }
    case GpuOp::Draw:
    case GpuOp::DrawIndexed:
    case GpuOp::DrawInstanced:
    case GpuOp::DrawIndexedInstanced:
    case GpuOp::DrawInstancedIndirect:
    case GpuOp::DrawIndexedInstancedIndirect:
    case GpuOp::DrawAuto:
    case GpuOp::Dispatch:
    case GpuOp::DispatchIndirect: ExecuteDraw(call, state); return;
    default: return; // bindings are read from the state at each draw
    }
}

void GlBackend::ExecuteClear(const GpuCall& call) {
    auto* view = static_cast<GpuView*>(call.objects[0]);
    auto held = std::make_shared<GlHeld>(std::vector<GpuObject*>{view});
    Work* work = m_work.get();
    const GpuOp op = call.op;
    // The clear values are copied out of the call, because the closure runs after Execute has
    // returned.
    std::vector<float> f(call.f.begin(), call.f.end());
    std::vector<std::uint32_t> u(call.u.begin(), call.u.end());
    m_thread->Post([work, held, view, op, f, u] { work->Clear(*view, op, f, u); });
}

namespace {
// Remembers the queue place of work that reads or writes a staging resource's bytes.
void NoteStagingWork(GpuResource& resource, std::uint64_t place) {
    // Only staging bytes are shared between the caller and the GL thread, so other usages need no
    // mark. A place of 0 is not recorded.
    if (resource.Usage() != kUsageStaging || place == 0) return;
    if (auto* b = GlResourceOf(resource)) b->touchedAt.store(place, std::memory_order_release);
}
} // namespace

void GlBackend::ExecuteCopy(const GpuCall& call) {
    auto* dst = static_cast<GpuResource*>(call.objects[0]);
    auto* src = static_cast<GpuResource*>(call.objects[1]);
    std::vector<std::pair<GlRegion, GlRegion>> moves; // (source, destination)
    if (call.op == GpuOp::CopyResource) {
        // The source's shapes are used for both sides, so the destination needs the same
        // subresources and sizes.
        for (std::uint32_t sub = 0; sub < src->SubresourceCount(); ++sub) {
            const GpuSubresourceShape s = src->Shape(sub);
            const GpuBox whole{0, 0, 0, s.width, s.height, s.depth};
            moves.push_back({GlRegion{src, sub, whole}, GlRegion{dst, sub, whole}});
        }
    } else {
        const GpuBox& b = call.box;
        // The destination box takes its origin from the call and its size from the source box. A
        // source from x 16 to 48 copied to x 100 covers 100 to 132.
        const GpuBox to{call.u[1], call.u[2], call.u[3], call.u[1] + (b.right - b.left), call.u[2] + (b.bottom - b.top),
                        call.u[3] + (b.back - b.front)};
        moves.push_back({GlRegion{src, call.u[4], b}, GlRegion{dst, call.u[0], to}});
    }
    auto held = std::make_shared<GlHeld>(std::vector<GpuObject*>{dst, src});
    Work* work = m_work.get();
    const std::uint64_t place = m_thread->Post([work, held, moves] {
        for (const auto& m : moves) work->Copy(m.first, m.second);
    });
    // Both ends are marked: a staging destination is written by the GL thread, and a staging
    // source is read by it, so the caller must not touch either before the copy has run.
    NoteStagingWork(*dst, place);
    NoteStagingWork(*src, place);
}

void GlBackend::ExecuteUpdate(const GpuCall& call) {
    auto* dst = static_cast<GpuResource*>(call.objects[0]);
    const GlRegion region{dst, call.u[0], call.box};
    // The caller's rows are packed before returning, with u[1] and u[2] as the row and slice
    // pitch, so the closure does not depend on the caller's memory.
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(GlPackRows(*dst, call.box, call.bytes, call.u[1], call.u[2]));
    // A dynamic resource's CPU copy belongs to the thread that maps it, which is this one.
    if (dst->Usage() == kUsageDynamic) GlWriteCpu(region, bytes->data());
    auto held = std::make_shared<GlHeld>(std::vector<GpuObject*>{dst});
    NoteStagingWork(*dst, m_thread->Post([held, region, bytes] { GlWriteRegion(region, bytes->data()); }));
}

GpuResult GlBackend::CreateQueryBacking(GpuQuery& query) {
    // Other query types need no GL object. They are answered with 0 once their End has passed
    // through the queue.
    if (query.Type() != GpuQueryType::Occlusion && query.Type() != GpuQueryType::Timestamp) return kGpuOk;
    auto* backing = new GlQueryBacking();
    query.SetBacking(backing);
    backing->query = GlMakeName(*m_thread, GlName::Query);
    std::shared_ptr<GlName> name = backing->query;
    const GLenum target = query.Type() == GpuQueryType::Occlusion ? GL_SAMPLES_PASSED : GL_TIMESTAMP;
    m_thread->Post([name, target] { glCreateQueries(target, 1, &name->value); });
    return kGpuOk;
}

void GlBackend::ExecuteQuery(const GpuCall& call) {
    auto* query = static_cast<GpuQuery*>(call.objects[0]);
    const auto* backing = static_cast<const GlQueryBacking*>(query->Backing());
    std::shared_ptr<GlName> name = backing ? backing->query : nullptr;
    if (call.op == GpuOp::Begin) {
        // Only an occlusion query spans a Begin and an End in GL. A timestamp is taken at End, so
        // its Begin posts nothing.
        if (query->Type() == GpuQueryType::Occlusion)
            m_thread->Post([name] { glBeginQuery(GL_SAMPLES_PASSED, name->value); });
        return;
    }
    // Tickets count from 1 while m_queryDone starts at 0, so a fresh ticket is pending until its
    // closure stores it. With tickets up to 6 done, a query holding 7 is not ready. This relies on
    // Ends being queued in ticket order.
    const std::uint64_t ticket = m_queryTicket.fetch_add(1) + 1;
    query->serial = ticket;
    auto held = std::make_shared<GlHeld>(std::vector<GpuObject*>{query});
    std::atomic<std::uint64_t>* done = &m_queryDone;
    const std::uint64_t place = m_thread->Post([held, query, name, ticket, done] {
        // The answer is waited for here, on the GL thread: the caller only ever asks
        // whether it has come.
        GLuint64 value = 0;
        if (query->Type() == GpuQueryType::Occlusion) {
            glEndQuery(GL_SAMPLES_PASSED);
            glGetQueryObjectui64v(name->value, GL_QUERY_RESULT, &value);
        } else if (query->Type() == GpuQueryType::Timestamp) {
            glQueryCounter(name->value, GL_TIMESTAMP);
            glGetQueryObjectui64v(name->value, GL_QUERY_RESULT, &value);
        }
        query->value = value;
        // The value is written before this release store. QueryData loads m_queryDone with
        // acquire, so a caller that sees the ticket also sees the value.
        done->store(ticket, std::memory_order_release);
    });
    query->workMark.store(place, std::memory_order_release);
}

GpuResult GlBackend::Map(GpuResource& resource, std::uint32_t subresource, GpuMap, std::uint32_t flags,
                         GpuMapped* out) {
    GlResourceBacking* b = GlResourceOf(resource);
    if (resource.Usage() == kUsageStaging) {
        // The GL thread writes staging bytes: they are the caller's once the last work
        // that touched them ran. Asking only about that work, not the whole queue, lets
        // a read-back finish while later frames keep the thread busy.
        const std::uint64_t touched = b->touchedAt.load(std::memory_order_acquire);
        // The non-blocking path compares queue places only, and returns before `out` is written if
        // the work is still pending.
        if ((flags & kMapDoNotWait) && !m_thread->Reached(touched)) return kGpuWasStillDrawing;
        if (!(flags & kMapDoNotWait)) m_thread->Wait();
    }
    const GpuSubresourceShape s = resource.Shape(subresource);
    *out = GpuMapped{b->cpu[subresource].data(), s.rowPitch, s.depthPitch};
    return kGpuOk;
}

void GlBackend::Unmap(GpuResource& resource, std::uint32_t subresource) {
    // Staging resources need nothing here, since the GL thread works on their CPU bytes directly.
    if (resource.Usage() != kUsageDynamic) return;
    GlResourceBacking* b = GlResourceOf(resource);
    const GpuSubresourceShape s = resource.Shape(subresource);
    const GlRegion region{&resource, subresource, GpuBox{0, 0, 0, s.width, s.height, s.depth}};
    // The mapped bytes are copied out at unmap, so the caller may map and overwrite the CPU copy
    // again while this upload is still queued. The whole subresource is sent, whatever part of it
    // was written.
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(
        GlPackRows(resource, region.box, b->cpu[subresource].data(), s.rowPitch, s.depthPitch));
    auto held = std::make_shared<GlHeld>(std::vector<GpuObject*>{&resource});
    m_thread->Post([held, region, bytes] { GlWriteRegion(region, bytes->data()); });
}

GpuResult GlBackend::QueryData(GpuQuery& query, void* data, std::uint32_t size, std::uint32_t) {
    if (query.serial > m_queryDone.load(std::memory_order_acquire)) return kGpuFalse;
    // A null pointer or a size of 0 only asks whether the answer has arrived.
    if (!data || size == 0) return kGpuOk;
    GpuWriteQueryAnswer(query.Type(), query.value, data);
    return kGpuOk;
}

// The End's work is in the GL thread's queue: waiting for its place blocks until the
// driver has answered, and nothing posted after it is waited for.
void GlBackend::WaitQuery(GpuQuery& query) { m_thread->WaitFor(query.workMark.load(std::memory_order_acquire)); }

std::uint32_t GlBackend::FormatSupport(GpuFormat format) {
    // A format without a GL counterpart reports no support at all, whatever the engine's own table
    // says.
    return GlFormatOf(format).internalFormat ? GpuFormatSupportOf(format) : 0;
}

std::uint32_t GlBackend::MultisampleQualityLevels(GpuFormat format, std::uint32_t sampleCount) {
    const GlFormat gl = GlFormatOf(format);
    if (!gl.internalFormat) return 0;
    // Single sampling needs no driver query, so the GL thread is asked only about real multisample
    // counts.
    if (sampleCount == 1) return 1;
    if (gl.compressed) return 0;
    // The driver's own list: a count it would round up to another is not offered.
    GLint counts[16] = {};
    GLint listed = 0;
    // The closure captures locals by reference. That holds only because Wait below does not return
    // until it has run. The list is cut to 16 entries to fit `counts`.
    m_thread->Post([&] {
        glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, gl.internalFormat, GL_NUM_SAMPLE_COUNTS, 1, &listed);
        if (listed > 16) listed = 16;
        if (listed > 0) glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, gl.internalFormat, GL_SAMPLES, listed, counts);
    });
    m_thread->Wait();
    // Only an exact match counts, and it offers one quality level. With 8, 4 and 2 listed, asking
    // for 4 gives 1 and asking for 3 gives 0.
    for (GLint i = 0; i < listed; ++i)
        if (counts[i] == static_cast<GLint>(sampleCount)) return 1;
    return 0;
}

} // namespace plat
