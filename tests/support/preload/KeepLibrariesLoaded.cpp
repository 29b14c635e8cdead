// Preloaded into the test programs of the AddressSanitizer build, and into
// every program they start: a library, once loaded, stays for the life of
// the process. Mesa unloads its DRI driver when the last display closes,
// before the leak check at exit; the driver's own bookkeeping then has no
// module left to be reached from, and counts as leaked in a stack that names
// no library, which no suppression can match. Loaded, it stays reachable.
//
// Linked to nothing but the C library, so that it can follow the sanitizer's
// runtime in any program, instrumented or not.

extern "C" int dlclose(void* /*handle*/)
{
    return 0;
}
