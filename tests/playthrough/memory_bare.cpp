// The benchmark's bare SDL program: an 800 x 600 window, OpenGL, logical
// 800 x 600, the game's sound output through SDL2_mixer playing the music
// file it is given (the music of the place the game stands in), drawing one
// picture of a scene's size blended into the scene's band each frame (as
// little as any program that shows a place draws) until it is ended. Built
// twice: with SDL and SDL2_mixer alone, and with the libraries the game
// loads too.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <vector>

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
    // A background of 800 x 456 with some see-through texels, drawn as the
    // game draws its pictures: texel for texel, alpha blended.
    constexpr int kWidth = 800, kHeight = 456;
    SDL_Texture* picture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
    if (!picture) return 1;
    {
        std::vector<Uint32> texels(kWidth * kHeight);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = (i % 7 == 0 ? 0x80000000u : 0xff000000u) | (Uint32(i * 2654435761u) >> 8);
        SDL_UpdateTexture(picture, nullptr, texels.data(), kWidth * 4);
    }
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
    const SDL_Rect band{0, 72, kWidth, kHeight};
    for (Uint8 n = 0;; ++n) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(renderer, n, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, picture, nullptr, &band);
        // Waits until the frame is drawn, as the game does headless.
        const SDL_Rect one{0, 0, 1, 1};
        Uint32 pixel = 0;
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        SDL_RenderPresent(renderer);
        SDL_Delay(16);
    }
}
