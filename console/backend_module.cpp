/*
 * Carries a Backend across a plain C boundary: hand_over wraps one in a heap handle with a table
 * of functions, and take_over makes a Backend of that pair again. A call on ImportedBackend goes
 * through the table to the real back end; an exception there comes back as a code, which go_on
 * throws as SessionEnded. The table's finish deletes the handle, so it must be the last call made
 * with it.
 */
#include "backend_module.hpp"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

struct gamberi_backend {
  std::unique_ptr<console::Backend> backend;
  std::string line;  // the last line read, kept for the program to copy
};

namespace console::module {
namespace {

constexpr gamberi_outcome kGoesOn = 0;

// The shift keeps an Ending of value 0 apart from kGoesOn: it travels as 1, and ending(1) gives 0
// back.
gamberi_outcome outcome(Ending how) { return 1 + static_cast<int>(how); }
Ending ending(int code) { return static_cast<Ending>(code - 1); }

// Runs one call of the back end and turns the way it ended into a code. An exception
// of any other kind cannot cross into the program either: it ends the session as a
// console that has gone would.
template <typename Call>
gamberi_outcome guarded(Call&& call) noexcept {
  try {
    call();
    return kGoesOn;
  } catch (const SessionEnded& ended) {
    return outcome(ended.how());
  } catch (...) {
    return outcome(Ending::hung_up);
  }
}

const gamberi_backend_ops kOps = {
    [](gamberi_backend* self, const char* bytes, std::size_t len) {
      return guarded([&] { self->backend->output().write(std::string_view(bytes, len)); });
    },
    [](gamberi_backend* self) { return guarded([&] { self->backend->output().clear(); }); },
    [](gamberi_backend* self, const char** bytes, std::size_t* len, int* ends_input) {
      return guarded([&] {
        Line line = self->backend->input().read_line();
        // Moved into the handle before the pointers are taken, since the local line dies on
        // return.
        self->line = std::move(line.bytes);
        *bytes = self->line.data();
        *len = self->line.size();
        *ends_input = line.ends_input ? 1 : 0;
      });
    },
    [](gamberi_backend* self, int how) {
      // Worked out first, so that a finish that throws still yields a status and the handle is
      // still deleted.
      int status = exit_status(ending(how));
      try {
        status = self->backend->finish(ending(how));
      } catch (...) {
      }
      delete self;
      return status;
    },
};

// The program's view of a module's back end.
class ImportedBackend final : public Backend, private Output, private LineSource {
 public:
  explicit ImportedBackend(const gamberi_opened& opened) : opened_(opened) {}
  ~ImportedBackend() override {
    // A session dropped without finish() ends as a hang-up, which frees the handle.
    if (opened_.self != nullptr) opened_.ops->finish(opened_.self, outcome(Ending::hung_up));
  }
  ImportedBackend(const ImportedBackend&) = delete;
  ImportedBackend& operator=(const ImportedBackend&) = delete;

  Output& output() override { return *this; }
  LineSource& input() override { return *this; }
  int finish(Ending how) override {
    // Cleared before the call, so the destructor cannot finish a deleted handle again.
    gamberi_backend* self = std::exchange(opened_.self, nullptr);
    return opened_.ops->finish(self, outcome(how));
  }

 private:
  static void go_on(gamberi_outcome code) {
    if (code != kGoesOn) throw SessionEnded(ending(code));
  }

  void write(std::string_view bytes) override {
    go_on(opened_.ops->write(opened_.self, bytes.data(), bytes.size()));
  }
  void clear() override { go_on(opened_.ops->clear(opened_.self)); }
  Line read_line() override {
    const char* bytes = nullptr;
    std::size_t len = 0;
    int ends_input = 0;
    go_on(opened_.ops->read_line(opened_.self, &bytes, &len, &ends_input));
    // Copied at once, because the next read replaces the module's bytes.
    return Line{std::string(bytes, len), ends_input != 0};
  }

  gamberi_opened opened_;
};

}  // namespace

int hand_over(Opened opened, gamberi_opened* out, char* why_not, std::size_t why_not_size) {
  const auto refuse = [&](std::string_view why) {
    if (why_not_size > 0) {
      // Leaves room for the terminator: a buffer of 8 takes at most 7 bytes of the reason.
      const std::size_t n = std::min(why.size(), why_not_size - 1);
      std::memcpy(why_not, why.data(), n);
      why_not[n] = '\0';
    }
    return 0;
  };
  if (opened.backend == nullptr) return refuse(opened.why_not);
  try {
    out->self = new gamberi_backend{std::move(opened.backend), {}};
  } catch (...) {
    return refuse("out of memory while opening it");
  }
  out->ops = &kOps;
  return 1;
}

std::unique_ptr<Backend> take_over(const gamberi_opened& opened) {
  return std::make_unique<ImportedBackend>(opened);
}

}  // namespace console::module
