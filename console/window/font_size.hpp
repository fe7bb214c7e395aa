#pragma once

#include <optional>
#include <string_view>

// The size of the console's font, in pixels: the usual size at the desktop's scale, and
// the steps that Ctrl+plus and Ctrl+minus take from it.
namespace console::font_size {

// At 96 dots per inch, the scale of a desktop that is not scaled.
constexpr int kUsual = 16;
constexpr int kSmallest = 8;
constexpr int kLargest = 96;

// The X resources' Xft.dpi, which desktops set to their scale (192 for twice the size),
// from the text of the RESOURCE_MANAGER property; nullopt when it is not set or makes
// no sense.
std::optional<double> xft_dpi(std::string_view resources);

// The usual size at that scale.
int for_dpi(std::optional<double> dpi);

// One step larger or smaller, within the bounds.
int bigger(int pixels);
int smaller(int pixels);

}  // namespace console::font_size
