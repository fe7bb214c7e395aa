#pragma once

// Runs the real gamberi.exe with its standard input from a file and its standard output
// into a pipe, and gives back what it printed and how it ended: as a Windows shell runs
// `gamberi < input > pipe`.

#include <windows.h>

#include <cstdlib>
#include <string>

#include "child_process.hpp"

namespace testing_console {

struct ProgramRun {
  std::string out;
  int status = -1;
};

inline ProgramRun run_program(const std::string& input) {
  wchar_t dir[MAX_PATH];
  wchar_t path[MAX_PATH];
  if (GetTempPathW(MAX_PATH, dir) == 0 || GetTempFileNameW(dir, L"gam", 0, path) == 0) {
    windows::give_up("naming a file for the input");
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE in = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (in == INVALID_HANDLE_VALUE) windows::give_up("making the input's file");
  DWORD written = 0;
  if (!WriteFile(in, input.data(), static_cast<DWORD>(input.size()), &written, nullptr) ||
      written != input.size()) {
    windows::give_up("writing the input's file");
  }
  SetFilePointer(in, 0, nullptr, FILE_BEGIN);

  windows::Pipe out;
  const windows::Child child = windows::start({windows::widened(GAMBERI_EXE)}, in, out.write,
                                              GetStdHandle(STD_ERROR_HANDLE));
  CloseHandle(out.write);
  windows::Drain drained(out.read);
  ProgramRun run;
  run.out = drained.take();
  if (child.process != nullptr) run.status = windows::wait_for_exit(child);
  CloseHandle(in);
  return run;
}

}  // namespace testing_console
