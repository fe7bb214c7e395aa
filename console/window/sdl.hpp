#pragma once

// The window toolkit's headers, in one place for the window back end.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
