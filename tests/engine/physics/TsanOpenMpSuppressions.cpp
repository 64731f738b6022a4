// The race detector cannot see the OpenMP runtime's own barriers inside its outlined
// region functions; the regions announce their fork and join by hand, and what is left
// is reported nowhere but in those functions' frames.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() { return "race_top:_omp_fn\n"; }
#endif
