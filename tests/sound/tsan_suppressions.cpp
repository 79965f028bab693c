// What ThreadSanitizer cannot see in the sound tests: FluidSynth loads a soundfont's
// samples on OpenMP threads, whose library is not built for it, so it cannot see how
// those threads hand the samples over.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libgomp.so.1\n"; }
#endif
