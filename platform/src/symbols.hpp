// Platform-internal part of the symbol table (symbols.cpp): the platform's own entries.
#pragma once
// Enters an optional platform function into the symbol table's default set.
void zr_sym_register_default(const char* name, void* address);
