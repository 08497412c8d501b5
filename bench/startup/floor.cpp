// The floor of the start-up benchmark: what any program showing the game's first frame headless
// must do at the least: load SDL, open a 960 x 640 software renderer on a surface, draw a frame,
// say so on stdout.
#include <SDL.h>

#include <cstdio>

int main() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return 1;
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) return 1;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::fputs("frame\n", stdout);  // the benchmark's clock stops here
    std::fflush(stdout);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return 0;
}
