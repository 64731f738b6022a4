#pragma once
// The exhibition's services as this program has them: the actor resource loader and
// the unit types, the action system's frames and actors, and (until the camera,
// render and UI layers answer) neutral views, textures and sprites.
struct SExhibitionServices;

const SExhibitionServices& GetAppExhibitionServices();
