// The bare program the game's start is measured against: SDL with every
// library the game links loaded, one window at the game's size and mode,
// made for the OpenGL renderer (else SDL makes it a second time for it), a
// renderer, one frame presented; then it waits to be ended.
// Argument: "fullscreen" or "windowed".
#include <SDL.h>

#include <cstring>

int main(int argc, char** argv) {
    const bool fullscreen = argc > 1 && std::strcmp(argv[1], "fullscreen") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    const Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, flags);
    if (!window) return 1;
    const Uint32 vsync = fullscreen ? 0 : SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!renderer) return 1;
    SDL_RenderSetLogicalSize(renderer, 800, 600);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    for (;;) SDL_Delay(100);
}
