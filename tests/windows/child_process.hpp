#pragma once

// Starts a Windows program as a shell would and collects what it writes, for the tests
// that play the real gamberi.exe: CreateProcessW with standard handles of the test's
// choosing, its output read from pipes while it runs, its exit status afterwards.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace testing_console::windows {

// A step of the tests' own that went wrong: what it was and the system's error, then
// the end of the test program, which nothing can carry on from.
[[noreturn]] inline void give_up(const char* what) {
  std::fprintf(stderr, "test driver: %s failed (error %lu)\n", what, GetLastError());
  std::fflush(stderr);
  std::abort();
}

// A command line that the C runtime of the child splits back into `argv`: every
// argument quoted, backslashes doubled only where a quote follows them.
inline std::wstring command_line(const std::vector<std::wstring>& argv) {
  std::wstring line;
  for (const std::wstring& arg : argv) {
    if (!line.empty()) line += L' ';
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
      if (c == L'\\') {
        ++backslashes;
        continue;
      }
      line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
      backslashes = 0;
      line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
  }
  return line;
}

inline std::wstring widened(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// A pipe whose writing end the child inherits; the reading end stays the test's.
struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  Pipe() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&read, &write, &inherit, 0)) give_up("CreatePipe");
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  }
};

// Everything from `h` until its writers have all gone, on a thread of its own, so
// that a child that fills one pipe while the test reads another cannot stall.
class Drain {
 public:
  explicit Drain(HANDLE h)
      : thread_([this, h] {
          char buf[4096];
          DWORD n = 0;
          while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) text_.append(buf, n);
          CloseHandle(h);
        }) {}
  std::string take() {
    thread_.join();
    return std::move(text_);
  }

 private:
  std::string text_;
  std::thread thread_;
};

struct Child {
  HANDLE process = nullptr;
  DWORD id = 0;
};

// Starts `argv` with the three handles given (inheritable), `env` its whole
// environment ("NAME=value"; none given: the test's own), in a console as `flags` say.
inline Child start(const std::vector<std::wstring>& argv, HANDLE in, HANDLE out, HANDLE err,
                   const std::vector<std::wstring>* env = nullptr, DWORD flags = 0) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  std::wstring block;
  if (env != nullptr) {
    for (const std::wstring& e : *env) block += e + L'\0';
    block += L'\0';
  }
  std::wstring line = command_line(argv);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                      flags | (env != nullptr ? CREATE_UNICODE_ENVIRONMENT : 0),
                      env != nullptr ? block.data() : nullptr, nullptr, &startup, &info)) {
    return {};
  }
  CloseHandle(info.hThread);
  return {info.hProcess, info.dwProcessId};
}

// The exit status once the child has ended, waiting at most `ms`; -1 when it has not.
inline int wait_for_exit(const Child& child, DWORD ms = INFINITE) {
  if (WaitForSingleObject(child.process, ms) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(child.process, &code);
  return static_cast<int>(code);
}

}  // namespace testing_console::windows
