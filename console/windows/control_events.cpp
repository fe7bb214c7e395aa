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

BOOL WINAPI handle(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      g_break = true;
      SetEvent(g_wake);
      interrupt_until_gone();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      g_closing = true;
      SetEvent(g_wake);
      interrupt_until_gone();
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
  SetConsoleCtrlHandler(handle, TRUE);
}

ControlEvents::~ControlEvents() {
  // The system holds its list of handlers while one runs, so a handler still
  // interrupting the program's I/O is let go first. The handler of a close never
  // returns: the process ends with it in place. A handler still running goes on with
  // the globals, which stay for the life of the process.
  SetEvent(g_gone);
  if (!g_closing) SetConsoleCtrlHandler(handle, FALSE);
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
