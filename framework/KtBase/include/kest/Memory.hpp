// The module's allocation functions. On the controller the runtime library's malloc
// family is routed here; on the host nothing is interposed and framework code calls
// these by name. All forward to the platform's TLSF heap with the same sizes and
// pointers (the reentrant forms ignore their context argument).
#pragma once
#include <cstddef>

extern "C" {
void* kest_malloc(size_t size);
void* kest_calloc(size_t n, size_t size);
void* kest_realloc(void* p, size_t size);
void kest_free(void* p);
void* kest_malloc_r(void* reent, size_t size);
void* kest_calloc_r(void* reent, size_t n, size_t size);
void* kest_realloc_r(void* reent, void* p, size_t size);
void kest_free_r(void* reent, void* p);
}
