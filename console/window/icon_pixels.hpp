#pragma once

// The game's icon as the window carries it: the installed icon's drawing, kIconSide
// pixels square, red, green, blue and alpha bytes row by row from the top, alpha not
// premultiplied. Built from packaging/gamberi-64.rgba.
namespace console::window {

constexpr int kIconSide = 64;
extern const unsigned char kIconPixels[kIconSide * kIconSide * 4];

}  // namespace console::window
