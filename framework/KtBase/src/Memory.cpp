// The module's allocation functions over the platform heap.
#include "kest/Memory.hpp"
#include "zr/heap.h"

extern "C" {
// Forwards the module's allocation calls to the platform's TLSF heap; the _r forms ignore their
// first argument and use the same heap, so blocks from either form can go to either free.
void* kest_malloc(size_t size) { return tlsf_malloc(size); }
void* kest_calloc(size_t n, size_t size) { return tlsf_calloc(n, size); }
void* kest_realloc(void* p, size_t size) { return tlsf_realloc(p, size); }
void kest_free(void* p) { tlsf_free(p); }
void* kest_malloc_r(void*, size_t size) { return tlsf_malloc(size); }
void* kest_calloc_r(void*, size_t n, size_t size) { return tlsf_calloc(n, size); }
void* kest_realloc_r(void*, void* p, size_t size) { return tlsf_realloc(p, size); }
void kest_free_r(void*, void* p) { tlsf_free(p); }
}
