// Sanitizer builds only: libraries stay loaded until the process ends.
// SDL unloads the system's OpenGL stack when video stops, and the leak
// checker can then no longer name the library an allocation came from, so
// tests/lsan.supp could not match Mesa's own leftovers.
extern "C" int dlclose(void*) { return 0; }
