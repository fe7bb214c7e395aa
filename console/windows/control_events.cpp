#include "control_events.hpp"

#include <atomic>

namespace console::windows {
namespace {

std::atomic<bool> g_break{false};
std::atomic<bool> g_closing{false};
std::atomic<bool> g_interrupt_io{false};
// Manual-reset events: the wake of the program's thread, and the end of this object,
// after which no handler interrupts that thread's I/O any more.
HANDLE g_wake = nullptr;
HANDLE g_gone = nullptr;
HANDLE g_program_thread = nullptr;

constexpr DWORD kInterruptEveryMs = 10;

// Until the object goes, the program's thread is kept from blocking in a read or a
// write for more than a few milliseconds.
void interrupt_until_gone() {
  if (!g_interrupt_io) return;
  do {
    CancelSynchronousIo(g_program_thread);
  } while (WaitForSingleObject(g_gone, kInterruptEveryMs) == WAIT_TIMEOUT);
}

bool gone() { return WaitForSingleObject(g_gone, 0) == WAIT_OBJECT_0; }

BOOL WINAPI handle(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // Once the object has gone the game is over, and the status decided: a break
      // then changes nothing.
      if (gone()) return TRUE;
      g_break = true;
      SetEvent(g_wake);
      interrupt_until_gone();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      if (!gone()) {
        g_closing = true;
        SetEvent(g_wake);
        interrupt_until_gone();
      }
      // The program's thread ends the process; returning would let the system end it
      // first, with a status of its own.
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

ControlEvents::ControlEvents(Waits waits) {
  g_break = false;
  g_closing = false;
  g_interrupt_io = waits == Waits::in_blocking_io;
  g_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_gone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_program_thread,
                  0, FALSE, DUPLICATE_SAME_ACCESS);
  static const bool installed = SetConsoleCtrlHandler(handle, TRUE);
  (void)installed;
}

ControlEvents::~ControlEvents() {
  // The handler stays until the process exits, as the ending signals stay blocked
  // elsewhere: an event that comes after the game, while the program ends, must not
  // reach the system's own handler, which would end it with a status of its own. It
  // also could not be removed safely: the system holds its list of handlers while one
  // runs, and the handler of a close never returns. A handler still running goes on
  // with the globals, which stay for the life of the process.
  SetEvent(g_gone);
}

bool ControlEvents::closing() const { return g_closing; }

bool ControlEvents::take_break() { return g_break.exchange(false); }

bool ControlEvents::break_pending() const { return g_break; }

HANDLE ControlEvents::wake() const { return g_wake; }

void ControlEvents::take_wake() {
  ResetEvent(g_wake);
  // An event that came between its flag and the reset still counts.
  if (g_break || g_closing) SetEvent(g_wake);
}

}  // namespace console::windows
