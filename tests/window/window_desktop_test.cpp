// How the desktop knows the game's window: the name it gives (X11's class, Wayland's
// app id), which must be the name of the game's desktop entry, whose icon the desktop
// then shows; the icon the window carries itself on X11; and a window that lies on
// the screen at any desktop scale.

#include <gtest/gtest.h>

#include <fstream>

#include "desktop.hpp"
#include "game_screens.hpp"
#include "openbox.hpp"

namespace {

using namespace game_screens;
using namespace window_test;

// A key's value in the desktop entry (its main group), or "" where it has none.
std::string entry_value(const std::string& key) {
  std::ifstream in(GAMBERI_DESKTOP_ENTRY);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
  }
  return "";
}

class WindowDesktop : public ::testing::TestWithParam<WindowSystem> {};

INSTANTIATE_TEST_SUITE_P(, WindowDesktop,
                         ::testing::Values(WindowSystem::x11, WindowSystem::wayland),
                         [](const auto& info) { return name_of(info.param); });

// The window's name is the desktop entry's, whatever the executable is called: the
// desktop finds the entry by it, and through the entry the icon.
TEST_P(WindowDesktop, NamedAfterTheDesktopEntryWhateverTheProgramIsCalled) {
  const std::string entry = std::filesystem::path(GAMBERI_DESKTOP_ENTRY).stem();
  ASSERT_EQ(entry_value("Icon"), entry);
  ASSERT_EQ(entry_value("StartupWMClass"), entry);
  tmux_driver::TempDir dir;
  for (const std::string name : {"gamberi", "shrimps"}) {
    SCOPED_TRACE(name);
    Desktop desktop(GetParam());
    Start start;
    start.executable = copy_of_the_game(dir.path(), name);
    WindowGame game(desktop.display(), start);
    const auto w = desktop.open_window(game);
    EXPECT_TRUE(eventually([&] { return w->app_id() == entry; })) << w->app_id();
  }
}

// On X11 the window carries the icon's pixels (_NET_WM_ICON), for the task bars and
// window switchers that take it from there: those of the installed icon's rendering.
TEST(WindowIcon, TheWindowCarriesTheIcon) {
  XServer server;
  XClient x(server.display());
  WindowGame game(server, {});
  const WindowId w = open_window(x, game);
  std::ifstream in(GAMBERI_ICON_RGBA, std::ios::binary);
  const std::string rgba((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(rgba.size(), 64u * 64u * 4u);
  std::vector<std::uint32_t> expected = {64, 64};
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const auto byte = [&](std::size_t k) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(rgba[i + k]));
    };
    expected.push_back(byte(3) << 24 | byte(0) << 16 | byte(1) << 8 | byte(2));
  }
  const std::vector<std::uint32_t> icon = x.icon(w);
  ASSERT_EQ(icon.size(), expected.size()) << "no icon of 64x64 on the window";
  EXPECT_TRUE(icon == expected) << "the window's icon is not the game's";
  // Round, on a clear ground: the corners are transparent, the middle is not.
  EXPECT_EQ(icon[2] >> 24, 0u);
  EXPECT_EQ(icon[2 + 32 * 64 + 32] >> 24, 255u);
}

// On a desktop at twice the usual scale the window is twice the size; made at the
// usual size and then grown, it would lie where the smaller window was centred, and
// hang off the screen. A window manager (openbox) places it as it asks.
TEST(WindowPlacement, AtTwiceTheScaleTheWindowLiesOnTheScreen) {
  const Size screen{1920, 1080};
  XServer server(screen.width, screen.height, "Xft.dpi:\t192\n");
  Openbox window_manager(server);
  XClient x(server.display());
  WindowGame game(server, {});
  const WindowId w = open_window(x, game);
  const CellReader cells(32);
  const Size expected{80 * cells.cell_width(), 25 * cells.cell_height()};
  ASSERT_TRUE(eventually([&] { return x.size(w) == expected; }))
      << x.size(w).width << "x" << x.size(w).height;
  const Point at = x.position(w);
  EXPECT_GE(at.x, 0);
  EXPECT_GE(at.y, 0);
  EXPECT_LE(at.x + expected.width, screen.width) << "at " << at.x << "," << at.y;
  EXPECT_LE(at.y + expected.height, screen.height) << "at " << at.x << "," << at.y;
  expect_cells(x, w, cells, opening(), 25, 80, Cell{19, 31});
}

}  // namespace
