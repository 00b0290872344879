// Sanitizer settings every test executable runs with, also when started by hand.
// Tests ask for impossible allocations on purpose: the allocator must answer null, not abort.
// The dynamic TLS blocks of the GL driver's threads are not tracked: the leak checker's walk
// of them at exit reads a block whose bounds are garbage and crashes (seen under ctest with
// Mesa's software rasteriser), failing a test that passed.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "allocator_may_return_null=1 intercept_tls_get_addr=0";
}

// The same under ThreadSanitizer; a report stops the test, with the second stack of a deadlock.
extern "C" __attribute__((used, visibility("default"))) const char* __tsan_default_options()
{
    return "allocator_may_return_null=1 halt_on_error=1 second_deadlock_stack=1";
}
