#pragma once

// A back end built as a module of its own, loaded only when it is used, so that a game
// in a pipe never loads what drawing a terminal or a window needs. The module and the
// program may each carry their own copy of the C++ runtime, so nothing but plain C
// crosses between them: no exception, no library type. A session's end travels as a
// code and becomes SessionEnded again on the program's side.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "backend.hpp"

extern "C" {

struct gamberi_backend;

// 0 while the session goes on, otherwise 1 + the console::Ending that ended it.
typedef int gamberi_outcome;

struct gamberi_backend_ops {
  gamberi_outcome (*write)(gamberi_backend* self, const char* bytes, std::size_t len);
  gamberi_outcome (*clear)(gamberi_backend* self);
  // The line's bytes stay the module's, valid until the next call.
  gamberi_outcome (*read_line)(gamberi_backend* self, const char** bytes, std::size_t* len,
                               int* ends_input);
  // Takes 1 + the Ending; returns the exit status. The back end is gone afterwards.
  int (*finish)(gamberi_backend* self, int ending);
};

struct gamberi_open_request {
  int abi_version;
  int in_fd;
  int out_fd;
  const char* title;  // the console's title while the game runs
};

struct gamberi_opened {
  gamberi_backend* self;
  const gamberi_backend_ops* ops;
};

// The one symbol a module exports. Returns 1 and fills `opened`, or returns 0 with one
// line in `why_not` that names the cause.
typedef int gamberi_open_backend_fn(const gamberi_open_request* request, gamberi_opened* opened,
                                    char* why_not, std::size_t why_not_size);
}

namespace console::module {

constexpr int kAbiVersion = 1;
constexpr const char* kEntryPoint = "gamberi_open_backend_v1";

// The module's side, for its entry point: hands a back end that opened over to the
// program, which from then on owns it through `out`, and returns 1; or copies the
// reason it did not open into `why_not` and returns 0.
int hand_over(Opened opened, gamberi_opened* out, char* why_not, std::size_t why_not_size);

// The whole of a module's entry point: the back end that `open` makes from the request,
// handed over, once the module is known to be built for this program. `what` names the
// back end in the reasons.
template <class Open>
int serve(const gamberi_open_request* request, gamberi_opened* out, char* why_not,
          std::size_t why_not_size, const char* what, Open open) {
  Opened result;
  try {
    result = request->abi_version == kAbiVersion
                 ? open(*request)
                 : Opened::failed(std::string("the ") + what +
                                  " module was built for another version of the game");
  } catch (...) {
    result = Opened::failed(std::string("out of memory while opening the ") + what);
  }
  return hand_over(std::move(result), out, why_not, why_not_size);
}

// The program's side: the module's back end as a Backend.
std::unique_ptr<Backend> take_over(const gamberi_opened& opened);

}  // namespace console::module
