#pragma once
// Keeps the ALSA library's own error printer off stderr.

namespace plat {

// On a machine without a sound card the ALSA library prints its own errors on stderr
// ("cannot find card '0'") while SDL probes or opens a device; the callers already log
// that the sound goes nowhere. Called before every audio start-up (the mixer's device,
// the movie's sound); the first call replaces the printer of the loaded library, which
// SDL shares, and keeps the library loaded. Without the library it does nothing.
void QuietAudioLibraryErrors();

} // namespace plat
