/* A shared object without the module record: the loader must refuse it. */
__attribute__((visibility("default"))) int plain_value(void) { return 1; }
