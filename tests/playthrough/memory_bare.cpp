// The benchmark's bare SDL program: fullscreen, OpenGL, logical 800 x 600,
// sound open, what the game starts on, presenting frames until it is ended.
// Built twice: with SDL alone, and with the libraries the game loads too.
#include <SDL.h>

#include <cstdlib>

int main(int, char**) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                                          SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) return 1;
    SDL_RenderSetLogicalSize(renderer, 800, 600);
    SDL_AudioSpec want{}, got{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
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
