#include "x_error_handlers.hpp"

#include <X11/Xlib.h>

#include <cstdio>
#include <string>

#include "exit_deadlines.hpp"

namespace console::window {
namespace {

XErrorHandler g_saved_error = nullptr;
XIOErrorHandler g_saved_io = nullptr;
bool* g_lost = nullptr;
bool g_told = false;

// The request's name where Xlib knows it (the core protocol's), its numbers otherwise.
std::string request_name(Display* d, const XErrorEvent& e) {
  const std::string major = std::to_string(e.request_code);
  char name[96] = "";
  XGetErrorDatabaseText(d, "XRequest", major.c_str(), "", name, sizeof name);
  if (name[0] != '\0') return name;
  return "request " + major + "." + std::to_string(e.minor_code);
}

int on_error(Display* d, XErrorEvent* e) {
  if (!g_told) {
    g_told = true;
    char what[160] = "";
    XGetErrorText(d, e->error_code, what, sizeof what);
    std::fprintf(stderr, "gamberi: the display refused the window's %s: %s\n",
                 request_name(d, *e).c_str(), what);
  }
  if (ExitDeadlines::opening()) ExitDeadlines::end_now();
  if (g_lost != nullptr) *g_lost = true;
  return 0;
}

// The connection is gone: nothing is to be had from it any more, and the toolkit, which
// goes on with the events it has already read, fails on the calls that no longer
// answer. So the process ends here, with the game's status, quietly as on a hung-up
// terminal once the game runs, with one line while the window opens.
int on_io_error(Display* d) {
  if (ExitDeadlines::opening()) {
    std::fprintf(stderr, "gamberi: the display %s went away while the window was opening\n",
                 DisplayString(d));
  }
  ExitDeadlines::end_now();
}

}  // namespace

XErrorHandlers::XErrorHandlers() {
  g_told = false;
  g_saved_error = XSetErrorHandler(on_error);
  g_saved_io = XSetIOErrorHandler(on_io_error);
}

XErrorHandlers::~XErrorHandlers() {
  watch(nullptr);
  XSetIOErrorHandler(g_saved_io);
  XSetErrorHandler(g_saved_error);
}

void XErrorHandlers::watch(bool* lost) { g_lost = lost; }

}  // namespace console::window
