// Linked into every program of the AddressSanitizer build: the client and
// each test program end with LeakSanitizer's check, and a plain start, with
// nothing in its environment, must end with status 0 and no report unless
// our own code leaks.

#include <dlfcn.h>
#include <physfs.h>
#include <sanitizer/lsan_interface.h>

// The libraries under Allegro keep a few allocations to the end of the
// process. Only their libraries are named here, never a function or file of
// ours, so that every leak of ours is still reported.
extern "C" const char* __lsan_default_suppressions()
{
    // Mesa's GLX keeps one block for every window made (below
    // glXCreateWindow, where Allegro makes a display's context), with the X
    // graphics context and the driver's image under it, to the end of the
    // process. The driver's code keeps no frame pointers, so the stack of
    // such a block ends in the library that allocated it: only the library
    // can be named.
    //
    // Allegro 5.2.8's PNG loader, given an image that ends inside its data,
    // destroys its bitmap while it is still locked: the lock's buffer and a
    // row buffer of the image addon are lost. Nothing of ours locks a
    // bitmap; the addon's own frame carries no name, so only its library can
    // be named.
    return "leak:libGLX_mesa.so\n"
           "leak:al_lock_bitmap_region\n"
           "leak:liballegro_image.so\n";
}

// A suppressed block is no news: the list of suppressions used would be a
// report at every normal end.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

// A library, once loaded, stays for the life of the process. Mesa unloads
// its DRI driver when the last display closes, before the leak check at
// exit; the driver's own bookkeeping then has no module left to be reached
// from, and counts as leaked in a stack that names no library, which no
// suppression can match. Loaded, it stays reachable.
//
// Why this and not a second dlopen of the driver with RTLD_NODELETE: the
// driver is loaded deep inside Mesa at the first context, and nothing of
// ours runs between that and its unloading in every program (the tests make
// and close displays all through). Doing nothing here is a dlclose that the
// standard allows: an implementation need not remove anything from the
// address space. The program's own definition comes first in symbol lookup,
// ahead of the sanitizer's interceptor and the C library, for every library
// loaded later too; the link exports it for them.
extern "C" int dlclose(void* /*handle*/) noexcept
{
    return 0;
}

// PhysicsFS 3.0.2 loses what it makes to open an entry of a 7z (the entry's
// reading and a copy of its bytes), as Allegro does to learn an entry's
// size: it is never freed, the file closed or not. PhysicsFS keeps no frame
// pointers, so the stack of such a block ends inside the library (below the
// counting allocator the file system gives it), short of the function that
// was called: no suppression can name the opening, only the whole library.
// The program's own PHYSFS_openRead comes first in symbol lookup, for
// Allegro's PhysicsFS addon too, and opens through the library's with the
// leak check looking away from this thread: what PhysicsFS makes while it
// opens a file goes unchecked, and nothing else of the library. What the
// caller makes of the file (Allegro's file around it) stays checked.
extern "C" PHYSFS_File* PHYSFS_openRead(const char* name)
{
    using Open = PHYSFS_File* (*)(const char*);
    static const auto open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "PHYSFS_openRead"));
    const __lsan::ScopedDisabler looking_away;
    return open != nullptr ? open(name) : nullptr;
}
