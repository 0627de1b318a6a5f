// Platform-internal hooks shared between the platform's own sources.
#pragma once
// Enters an optional platform function into the symbol table's default set.
void zr_sym_register_default(const char* name, void* address);
