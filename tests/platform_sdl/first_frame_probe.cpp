// Preloaded into a program whose start is timed: once its first
// SDL_RenderPresent has returned, one byte goes to the descriptor named by
// VELMORA_FIRST_FRAME_FD. The game and the bare program are timed alike.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

extern "C" void SDL_RenderPresent(void* renderer) {
    using Present = void (*)(void*);
    static const auto real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    static bool told = false;
    if (real) real(renderer);
    if (told) return;
    told = true;
    if (const char* fd = std::getenv("VELMORA_FIRST_FRAME_FD")) {
        const char byte = 1;
        if (write(std::atoi(fd), &byte, 1) != 1) _exit(3);
    }
}
