// Leak-check suppressions of test programs that load library modules (sanitizer builds
// only read them). The framework's library singleton and the library service it creates
// at load are never destroyed: on the controller the module's heap goes with the module.
// On the host the loader unloads modules after every test, so these few bytes per load
// show as leaks from the module's static initialisation and init entry.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:ld-linux.so.2\n"
         "leak:call_init\n";
}
