// The least a program can do for the window figures: opens an SDL window of the
// console's size, draws the rows of text in FILE with SDL2_ttf in the same font, and
// then echoes every character typed (Backspace erasing one) until the window is closed.
//
//   window_baseline FILE

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::vector<std::string> rows;
  std::ifstream in(argv[1]);
  for (std::string row; std::getline(in, row);) rows.push_back(row);

  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) return 1;
  TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 16);
  if (font == nullptr) return 1;
  int cw = 0;
  TTF_SizeUTF8(font, "M", &cw, nullptr);
  const int ch = TTF_FontLineSkip(font);
  SDL_Window* window = SDL_CreateWindow("window_baseline", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, 80 * cw, 25 * ch, 0);
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  const Uint32 white = SDL_MapRGB(surface->format, 255, 255, 255);
  SDL_FillRect(surface, nullptr, white);
  const SDL_Color black{0, 0, 0, 255};
  const SDL_Color paper{255, 255, 255, 255};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].empty()) continue;
    SDL_Surface* text = TTF_RenderUTF8_Shaded(font, rows[r].c_str(), black, paper);
    SDL_Rect at{0, static_cast<int>(r) * ch, 0, 0};
    SDL_BlitSurface(text, nullptr, surface, &at);
    SDL_FreeSurface(text);
  }
  SDL_UpdateWindowSurface(window);

  // The echo goes on the row after the text, from its first column.
  int col = 0;
  const int row = static_cast<int>(rows.size());
  for (SDL_Event e; SDL_WaitEvent(&e) && e.type != SDL_QUIT;) {
    SDL_Rect cell{col * cw, row * ch, cw, ch};
    if (e.type == SDL_TEXTINPUT) {
      SDL_Surface* text = TTF_RenderUTF8_Shaded(font, e.text.text, black, paper);
      SDL_BlitSurface(text, nullptr, surface, &cell);
      SDL_FreeSurface(text);
      ++col;
    } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE && col > 0) {
      --col;
      cell.x -= cw;
      SDL_FillRect(surface, &cell, white);
    } else {
      continue;
    }
    SDL_UpdateWindowSurfaceRects(window, &cell, 1);
  }
  TTF_CloseFont(font);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
