#pragma once
// The exhibition's services as this program has them: the actor resource loader and
// the unit types, the action system's frames and actors, the work textures and the UI
// draw list, and the views: each view's posed actor and exhibition camera are recorded
// into the render manager's record of the view, handed over with its frame buffers, and
// the main thread's draw renders the drawn buffer's record into the view's work texture
// (cleared first, so that no texture shows what it held before).
#include <cstdint>

struct SExhibitionServices;

const SExhibitionServices& GetAppExhibitionServices();
// The exhibition camera's questions answered by the showcase (or by nothing).
void InstallExhibitionCameraQueries(bool on);

// Any thread: work textures [first, first + count) are cleared at the next draw.
void RequestExhibitionTargetClear(std::uint32_t first, std::uint32_t count);
// Main thread, inside the frame's scene and before its 2D: the clears asked for.
void ClearExhibitionTargets();
// The host scene's record of the showcase's view when the host runs the subject (its
// step thread, after the showcase's update): the view's camera and, with actors, its
// posed subject, for the showcase's draw.
void RecordExhibitionSceneView(std::uint32_t view, bool withActors);
// A host whose render manager no scene steps (the new adventure's preview with a manager
// of its own): the views' records handed over by an update frame of their own, with each
// showcase view's viewport and the views' snapshot; nothing while an update frame is open.
class CRenderManager;
void PublishExhibitionViews(CRenderManager& manager);
// The thread that records the views, before the exhibited actors go: no view keeps a model.
void ClearExhibitionFrames();
// Main thread, with nothing recording any more: the views' frames and GL objects go.
void ReleaseExhibitionDraw();
// Frames the view has drawn, and the models the last of them held (0 without a draw).
std::uint64_t GetExhibitionDrawnFrames(std::uint32_t view);
std::uint32_t GetExhibitionDrawnModels(std::uint32_t view);
// Views drawn through the deferred renderer's shorter order (the rest were drawn forward,
// with no renderer there).
std::uint64_t GetExhibitionDeferredViews();
