// Marks for the race checker of the test command (valgrind's Helgrind): a lock or a
// lock-free structure built from atomic words rather than from a host mutex (the
// kernel's critical section, the framework's event-pool queue) is invisible to it, so
// the handing over between threads is marked as the order it makes. The marks are
// compiled only into the race check's own build (preset `race`, CMake option
// ZR_RACE_CHECK, which defines ZR_RACE_CHECK): even outside valgrind a mark costs a few
// instructions on every lock step, which the normal, sanitizer and ARM builds do not
// pay. Elsewhere, and where the valgrind headers are missing, the marks are empty,
// which is why the libraries may include this header: it adds nothing to what the
// controller must offer.
#ifndef ZR_RACE_MARKS_H
#define ZR_RACE_MARKS_H

#if defined(ZR_RACE_CHECK) && defined(__has_include)
#if __has_include(<valgrind/helgrind.h>)
#include <valgrind/helgrind.h>
#define ZR_RACE_MARKS 1
#endif
#endif

#ifdef ZR_RACE_MARKS
// What the calling thread did before this point is seen by the thread that passes
// zr_race_after on the same address afterwards.
#define zr_race_before(addr) ANNOTATE_HAPPENS_BEFORE(addr)
#define zr_race_after(addr) ANNOTATE_HAPPENS_AFTER(addr)
// Memory that a pool hands out again is new to its taker: what earlier owners did to it
// (ordered by the pool's own atomic steps, which the checker does not follow through a
// reference count that ended an object's life) is forgotten.
#define zr_race_fresh(addr, size) VALGRIND_HG_CLEAN_MEMORY(addr, size)
#else
#define zr_race_before(addr) ((void)(addr))
#define zr_race_after(addr) ((void)(addr))
#define zr_race_fresh(addr, size) ((void)(addr), (void)(size))
#endif

#endif
