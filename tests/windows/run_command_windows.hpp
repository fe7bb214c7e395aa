#pragma once

// Runs a Windows program as a shell would, with an environment of the test's choosing,
// and gives back both of its output streams and how it ended.

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.hpp"

namespace testing_console {

struct CommandRun {
  std::string out;
  std::string err;
  int status = -1;
};

enum class Output {
  captured,     // a pipe, read into CommandRun::out
  full_device,  // a file every write to which fails: a full disk
  no_reader,    // a pipe whose reading end is closed
};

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

inline CommandRun run_command(const std::vector<std::string>& argv,
                              const std::vector<std::string>& env,
                              Output output = Output::captured) {
  std::vector<std::wstring> wide_argv;
  for (const std::string& a : argv) wide_argv.push_back(windows::widened(a));
  std::vector<std::wstring> wide_env;
  for (const std::string& e : env) wide_env.push_back(windows::widened(e));

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, 0, nullptr);
  windows::Pipe out;
  windows::Pipe err;
  HANDLE child_out = out.write;
  if (output == Output::full_device) {
    // Wine shows Debian's /dev/full on its drive Z: a file that refuses every write
    // with "disk full", which no Windows has of its own.
    child_out = CreateFileW(L"Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            &inherit, OPEN_EXISTING, 0, nullptr);
  }
  if (output == Output::no_reader) {
    CloseHandle(out.read);
    out.read = nullptr;
  }
  const windows::Child child = windows::start(wide_argv, in, child_out, err.write, &wide_env);
  CloseHandle(in);
  CloseHandle(out.write);
  CloseHandle(err.write);
  if (child_out != out.write) CloseHandle(child_out);
  CommandRun run;
  if (child.process == nullptr) {
    run.err = "cannot start " + argv[0];
    if (out.read != nullptr) CloseHandle(out.read);
    CloseHandle(err.read);
    return run;
  }
  if (out.read != nullptr) {
    windows::Drain drained_out(out.read);
    windows::Drain drained_err(err.read);
    run.out = drained_out.take();
    run.err = drained_err.take();
  } else {
    windows::Drain drained_err(err.read);
    run.err = drained_err.take();
  }
  run.status = windows::wait_for_exit(child);
  return run;
}

}  // namespace testing_console
