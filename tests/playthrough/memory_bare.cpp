// The benchmark's bare SDL program: an 800 x 600 window, OpenGL, logical
// 800 x 600, the game's sound output through SDL2_mixer playing the music
// file it is given (the music of the place the game stands in), presenting
// frames until it is ended. Built twice: with SDL and SDL2_mixer alone, and
// with the libraries the game loads too.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>

int main(int argc, char** argv) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) return 1;
    SDL_RenderSetLogicalSize(renderer, 800, 600);
    // As the game opens its sound output.
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) != 0) return 1;
    Mix_AllocateChannels(16);
    Mix_Music* music = argc > 1 ? Mix_LoadMUS(argv[1]) : nullptr;
    if (argc > 1 && (!music || Mix_PlayMusic(music, -1) != 0)) return 1;
    for (Uint8 n = 0;; ++n) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(renderer, n, 0, 0, 255);
        SDL_RenderClear(renderer);
        // Waits until the frame is drawn, as the game does headless.
        const SDL_Rect one{0, 0, 1, 1};
        Uint32 pixel = 0;
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        SDL_RenderPresent(renderer);
        SDL_Delay(16);
    }
}
