#pragma once
// The loading screen's view of the in-scene movie: the movie manager's picture, its
// texture coordinates and its per-frame platform step, installed into the UI's
// loading display by the scene that may play one.
void InstallLoadingMovieSource();
void RemoveLoadingMovieSource();
