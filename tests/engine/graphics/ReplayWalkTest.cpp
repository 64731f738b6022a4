// Recorded frames through the dispatcher thread onto the replay context.
#include "engine/graphics/ReplayState.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/VertexDeclaration.h"
#include "platform/Thread.h"
#include "tests/engine/graphics/GfxFixture.h"

#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

// The cases hold the recorder, gfx, against m_replay[0], which plays the recorded words on the
// dispatcher's thread. Anything on the replay side is read only after WaitIdle, since the
// dispatcher may be writing it until then.
class ReplayWalk : public gfxtest::GfxFixture {
protected:
    void SetUp() override {
        GfxFixture::SetUp();
        gfx->SetReplayHandlers(nullptr);
    }
    fzgl::CReplayState* Replay() const { return gfx->m_replay[0]->m_replayState; }
    void WaitIdle() {
        while (!gfx->IsDispatcherIdle()) plat::SleepMs(1);
    }
};

// The recorder's render-state cache ends where the replay mirror does.
void ExpectSameStates(const fzgl::S_RENDER_STATE_MIRROR& rec, const fzgl::S_RENDER_STATE_MIRROR& rep) {
    EXPECT_EQ(rec.rasterizerKey[0], rep.rasterizerKey[0]);
    EXPECT_EQ(rec.blendMask, rep.blendMask);
    EXPECT_EQ(rec.blendHead, rep.blendHead);
    // Streaming the index puts the slot that differs into the failure message.
    for (int t = 0; t < 7; ++t) EXPECT_EQ(rec.blendTargets[t], rep.blendTargets[t]) << t;
    for (int t = 0; t < 8; ++t) EXPECT_EQ(rec.blendWord[t], rep.blendWord[t]) << t;
    EXPECT_EQ(rec.depthStencilKey, rep.depthStencilKey);
    EXPECT_EQ(rec.stencilFaces[0], rep.stencilFaces[0]);
    EXPECT_EQ(rec.cullMode, rep.cullMode);
    EXPECT_EQ(rec.fillMode, rep.fillMode);
    EXPECT_EQ(rec.alphaTest, rep.alphaTest);
    EXPECT_EQ(rec.alphaFunc, rep.alphaFunc);
    EXPECT_EQ(rec.alphaRef, rep.alphaRef);
    EXPECT_EQ(rec.pixelShader2DIndex, rep.pixelShader2DIndex);
}

TEST_F(ReplayWalk, RandomRecordingReplaysEveryCommandAndAgreesWithTheRecorder) {
    // The seed is fixed and the standard defines mt19937's output exactly, so a failure at a given
    // frame and step comes back with the same commands on the next run.
    std::mt19937 random(27);
    for (int frame = 0; frame < 20; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        // Tracks whether a Begin2D is open, so that case 5 alternates between opening and closing.
        // The 2D draws in cases 6 to 8 don't look at it and also come up outside a Begin2D pair.
        bool in2D = false;
        for (int step = 0; step < 200; ++step) {
            const float a = static_cast<float>(random() % 16), b = static_cast<float>(random() % 16);
            // The remainder runs from 0 to 10, so default stands for 10 alone and each branch is
            // about equally likely.
            switch (random() % 11) {
            case 0: gfx->SetDefaultRenderStates(); break;
            case 1: gfx->SetAlphaToCoverage(random() & 1); break;
            case 2: gfx->SetLineAntialias(random() & 1); break;
            case 3: {
                // The random values run from 0 to 7, so a zero comes up now and then and has to
                // replay like any other.
                const fzgl::S_VIEWPORT viewport = {8, 8, static_cast<std::uint32_t>(random() % 8),
                                                   static_cast<std::uint32_t>(random() % 8), 0.0f, 1.0f};
                gfx->SetViewport(viewport);
                break;
            }
            case 4: {
                const std::int32_t rect[4] = {static_cast<std::int32_t>(random() % 8), 0, 8, 8};
                gfx->SetScissorRect(rect);
                break;
            }
            case 5:
                if (in2D) {
                    gfx->End2D();
                } else {
                    gfx->Begin2D();
                }
                in2D = !in2D;
                break;
            case 6: {
                const float screen[4] = {a, b, a + 4, b + 4}, uv[4] = {0, 0, 1, 1};
                gfx->DrawRect2D(screen, uv, random(), 0.0f);
                break;
            }
            case 7: gfx->DrawLine2D(a, b, b, a, random(), 0.0f); break;
            case 8: {
                // With a = 3 and b = 5 the corners are (3, 5), (5, 3) and (3, 3). When a equals b
                // all three coincide, and the degenerate triangle must still replay without being
                // skipped.
                const float corners[6] = {a, b, b, a, a, a}, uv[6] = {};
                gfx->DrawTriangle2D(corners, uv, random(), 0.0f);
                break;
            }
            // Kicks at random points cut the frame into segments of varying length, so state set
            // in one segment has to hold for the commands in the next.
            case 9: gfx->Kick(random() & 1); break;
            default:
                if (gfx->BeginMarker(0xFF00FF00u, "replay walk")) gfx->EndMarker();
                break;
            }
        }
        // The random walk can stop with 2D still open; it is closed here so that the scene ends
        // balanced.
        if (in2D) gfx->End2D();
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        WaitIdle();
        // The counts aren't cleared by a new frame, as the next case shows, so the first frame to
        // fail here is the one that went wrong.
        EXPECT_EQ(Replay()->Counts().stoppedSegments, 0u);
        EXPECT_EQ(Replay()->Counts().skippedCommands, 0u);
        ExpectSameStates(gfx->m_states, gfx->m_replay[0]->m_states);
        EXPECT_FALSE(gfx->m_replay[0]->HasRenderTargetSet());
    }
}

TEST_F(ReplayWalk, ACommandRunningPastItsSegmentStopsTheSegment) {
    ASSERT_TRUE(gfx->BeginScene(0, 0, 1.0f, 0));
    // Room is reserved for three words but only two are committed, so the count of eight in the
    // second word promises more than the segment holds.
    std::uint32_t* p = gfx->Reserve(3);
    ASSERT_NE(p, nullptr);
    // A push of eight colour surfaces that ends after two words.
    p[0] = fzgl::kGfxPushRenderTargets;
    p[1] = 8;
    gfx->Commit(p + 2);
    // Kicking inside the open scene gives the cut-off command a segment of its own, apart from the
    // scene's end recorded below.
    gfx->Kick(false);
    WaitIdle();
    EXPECT_EQ(Replay()->Counts().stoppedSegments, 1u);
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    WaitIdle();
    // Still one: the stop ends only its own segment, and the words recorded afterwards replay to
    // their end.
    EXPECT_EQ(Replay()->Counts().stoppedSegments, 1u);
}

// The owners let go of what a replayed segment bound while the dispatcher replays the
// scene's end, which drops the mirror's references: both threads release the same
// objects at once, and whichever comes last destroys them. The next frame makes a
// declaration of the same elements while the last one may still be on its way out.
TEST_F(ReplayWalk, OwnersReleaseWhileTheSceneEndDropsTheMirrorsReferences) {
    std::ifstream in(std::string(OVT_GFX_SHADERS) + "/points.gs.cso", std::ios::binary);
    const std::vector<std::uint8_t> gsBytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that can't be opened yields an empty vector, so a missing shader stops the case here.
    ASSERT_FALSE(gsBytes.empty());
    // Taken before the first frame creates anything, so the check after the loop covers the
    // objects of all forty frames.
    const int before = gpu->LiveObjects();
    const fzgl::S_VERTEX_ELEMENT elements[] = {{1, 0, 2, 0, 0, 0}};
    for (int frame = 0; frame < 40; ++frame) {
        SCOPED_TRACE(frame);
        fzgl::CDX11VertexStream* stream = gfx->CreateVertexStream(nullptr, 64, 0);
        fzgl::CDX11VertexDeclaration* declaration = gfx->CreateVertexDeclaration(elements, 1);
        fzgl::CDX11HLGeometryShader* gs = gfx->CreateGeometryShader(gsBytes.data(), gsBytes.size());
        ASSERT_TRUE(stream && declaration && gs);
        ASSERT_TRUE(gfx->BeginScene(0x31, 0, 1.0f, 0));
        gfx->SetVertexStream(1, stream, 12, 0);
        gfx->SetVertexDeclaration(declaration);
        gfx->SetGeometryShader(gs);
        gfx->Kick(false);
        WaitIdle(); // no word left to replay names them; only the mirror does
        ASSERT_EQ(gfx->m_replay[0]->m_vertexStreams[1], stream);
        gfx->EndScene(0);
        // There must be no wait between this kick and the releases below. Waiting would put the
        // two threads' releases in a fixed order, and the case would no longer exercise them at
        // once.
        gfx->Kick(true);
        for (fzgl::CResource* object : {static_cast<fzgl::CResource*>(stream), static_cast<fzgl::CResource*>(declaration),
                                        static_cast<fzgl::CResource*>(gs)}) {
            fzgl::ReleaseRefLocked(object);
        }
        WaitIdle();
        gfx->SubmitFrame(nullptr);
        WaitIdle();
        // The stream may be destroyed by now, so only the slot's pointer is compared and nothing
        // is read through it.
        EXPECT_EQ(gfx->m_replay[0]->m_vertexStreams[1], nullptr);
    }
    EXPECT_EQ(gpu->LiveObjects(), before) << "every frame's objects went with their last reference";
}

} // namespace
