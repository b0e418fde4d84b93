// Built into the client only with AddressSanitizer. The client loads libvlc, whose plugins
// allocate for the process's life and are unloaded before exit: only a whole stack reaches
// libvlccore's module loader, which lsan.supp names, so the client records whole stacks
// however the test that started it was run.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
