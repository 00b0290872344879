// Sanitizer settings every test executable runs with, also when started by hand.
// Tests ask for impossible allocations on purpose: the allocator must answer null, not abort.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

// The same under ThreadSanitizer; a report stops the test, with the second stack of a deadlock.
extern "C" __attribute__((used, visibility("default"))) const char* __tsan_default_options()
{
    return "allocator_may_return_null=1 halt_on_error=1 second_deadlock_stack=1";
}
