#pragma once

// run_command.hpp on Windows: the program started by CreateProcessW with the standard
// handles that Streams asks for.

#include <windows.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.hpp"

namespace testing_console {

// The test's own environment, "NAME=value" each, less the variables that begin with one
// of `prefixes`.
inline std::vector<std::string> environment_without(
    std::initializer_list<std::string_view> prefixes) {
  std::vector<std::string> kept;
  wchar_t* const block = GetEnvironmentStringsW();
  for (const wchar_t* e = block; *e != L'\0'; e += wcslen(e) + 1) {
    std::string var;
    for (const wchar_t* c = e; *c != L'\0'; ++c) var += static_cast<char>(*c);
    bool dropped = false;
    for (std::string_view p : prefixes) dropped = dropped || var.starts_with(p);
    if (!dropped) kept.push_back(std::move(var));
  }
  FreeEnvironmentStringsW(block);
  return kept;
}

// The test's own environment less the variables that name a display.
inline std::vector<std::string> environment_without_display() {
  return environment_without({"DISPLAY=", "WAYLAND_DISPLAY="});
}

namespace windows {

// Where one output stream goes: `pipe`'s writing end, or a file that refuses every
// write. For no_reader, the pipe's reading end is closed (and null).
inline HANDLE output_handle(Output output, Pipe& pipe) {
  if (output == Output::full_device) {
    // Wine shows Debian's /dev/full on its drive Z:: a file that refuses every write
    // with "disk full", which no Windows has of its own.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(L"Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, OPEN_EXISTING, 0, nullptr);
  }
  if (output == Output::no_reader) {
    CloseHandle(pipe.read);
    pipe.read = nullptr;
  }
  return pipe.write;
}

// The input, from a file that goes when it is closed, at its start.
inline HANDLE input_handle(const char* input) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (input == nullptr) {
    return CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       OPEN_EXISTING, 0, nullptr);
  }
  wchar_t dir[MAX_PATH];
  wchar_t path[MAX_PATH];
  if (GetTempPathW(MAX_PATH, dir) == 0 || GetTempFileNameW(dir, L"gam", 0, path) == 0) {
    give_up("naming a file for the input");
  }
  const HANDLE in = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (in == INVALID_HANDLE_VALUE) give_up("making the input's file");
  const std::string_view bytes(input);
  DWORD written = 0;
  if (!WriteFile(in, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    give_up("writing the input's file");
  }
  SetFilePointer(in, 0, nullptr, FILE_BEGIN);
  return in;
}

}  // namespace windows

inline CommandRun run_command(const std::vector<std::string>& argv,
                              const std::vector<std::string>& env, Streams streams) {
  std::vector<std::wstring> wide_argv;
  for (const std::string& a : argv) wide_argv.push_back(windows::widened(a));
  std::vector<std::wstring> wide_env;
  for (const std::string& e : env) wide_env.push_back(windows::widened(e));

  const HANDLE in = windows::input_handle(streams.input);
  windows::Pipe out;
  windows::Pipe err;
  const HANDLE child_out = windows::output_handle(streams.out, out);
  const HANDLE child_err = windows::output_handle(streams.err, err);
  const windows::Child child = windows::start(wide_argv, in, child_out, child_err, &wide_env);
  CloseHandle(in);
  CloseHandle(out.write);
  CloseHandle(err.write);
  if (child_out != out.write) CloseHandle(child_out);
  if (child_err != err.write) CloseHandle(child_err);
  CommandRun run;
  if (child.process == nullptr) {
    run.err = "cannot start " + argv[0];
    for (HANDLE h : {out.read, err.read}) {
      if (h != nullptr) CloseHandle(h);
    }
    return run;
  }
  // Both pipes at once, each on a thread of its own.
  std::optional<windows::Drain> drained_out;
  std::optional<windows::Drain> drained_err;
  if (out.read != nullptr) drained_out.emplace(out.read);
  if (err.read != nullptr) drained_err.emplace(err.read);
  if (drained_out) run.out = drained_out->take();
  if (drained_err) run.err = drained_err->take();
  run.status = windows::wait_for_exit(child);
  return run;
}

}  // namespace testing_console
