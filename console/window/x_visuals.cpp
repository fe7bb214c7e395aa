#include "x_visuals.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "sdl.hpp"

namespace console::window {
namespace {

// The bits a pixel of `depth` takes in an image, as the server lays images out.
int bits_per_pixel(Display* d, int depth) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(d, &count);
  int bits = depth;
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
  }
  if (formats != nullptr) XFree(formats);
  return bits;
}

// Whether the toolkit knows the visual's pixel format, worked out as the toolkit does:
// true and direct colour (whose colour map the toolkit fills with a straight ramp) by
// their masks, 24 bits deep stored as the server stores them.
bool served(Display* d, const XVisualInfo& v) {
  if (v.c_class != TrueColor && v.c_class != DirectColor) return false;
  const int bits = v.depth == 24 ? bits_per_pixel(d, 24) : v.depth;
  const unsigned long alpha =
      v.depth == 32 ? 0xFFFFFFFFul & ~(v.red_mask | v.green_mask | v.blue_mask) : 0;
  return SDL_MasksToPixelFormatEnum(bits, static_cast<Uint32>(v.red_mask),
                                    static_cast<Uint32>(v.green_mask),
                                    static_cast<Uint32>(v.blue_mask),
                                    static_cast<Uint32>(alpha)) != SDL_PIXELFORMAT_UNKNOWN;
}

// The better of two visuals that serve: true colour, which needs no colour map of its
// own; the depth of most colours without an alpha channel, 24 bits, then 32, then fewer.
int rank(const XVisualInfo& v) {
  return (v.c_class == TrueColor ? 1000 : 0) + (v.depth == 24 ? 100 : v.depth);
}

}  // namespace

XVisualChoice choose_x_visual(Display* d, unsigned long window) {
  XVisualChoice choice;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(d, window, &attributes) == 0) return choice;
  choice.depth = attributes.depth;
  XVisualInfo wanted{};
  wanted.visualid = XVisualIDFromVisual(attributes.visual);
  int count = 0;
  XVisualInfo* own = XGetVisualInfo(d, VisualIDMask, &wanted, &count);
  const bool own_served = own != nullptr && count > 0 && served(d, own[0]);
  if (own != nullptr) XFree(own);
  if (own_served) return choice;

  wanted.screen = attributes.screen != nullptr ? XScreenNumberOfScreen(attributes.screen) : 0;
  XVisualInfo* all = XGetVisualInfo(d, VisualScreenMask, &wanted, &count);
  choice.kind = XVisualChoice::Kind::none;
  int best = -1;
  for (int i = 0; i < count; ++i) {
    if (served(d, all[i]) && rank(all[i]) > best) {
      best = rank(all[i]);
      choice.kind = XVisualChoice::Kind::other;
      choice.visual = all[i].visualid;
    }
  }
  if (all != nullptr) XFree(all);
  return choice;
}

}  // namespace console::window
