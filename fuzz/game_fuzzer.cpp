// Whole games in stream mode on arbitrary input: the input is standard input, read by
// the real stream back end from an in-memory file, and the output goes through the
// real back end into another one.
//
// Checked while the game runs, beyond "no crash":
// - it ends, by its final score or at the end of input, and it never does more than a
//   fixed amount of work per byte of input: every read takes input or ends the game;
// - what it writes per byte of input is bounded;
// - the screen model fed with the output keeps its cursor on the screen;
// - the quantities follow the game's rules worked out here in exact arithmetic, with
//   every store brought into -32768..32767 by saturation: nothing wraps round, and
//   every test (the stake, each trade) compares the exact values.

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "check.hpp"
#include "console/backend.hpp"
#include "console/console.hpp"
#include "console/screen.hpp"
#include "console/session_ended.hpp"
#include "console/stream/stream_backend.hpp"
#include "game/game.hpp"
#include "game/state.hpp"
#include "game/weather.hpp"

namespace {

// Work and output allowed per byte of input, and for the opening screen. A read can
// be followed by at most the weather, the market's summary and its whole menu: about
// twenty texts of under a screen row each, well under a kilobyte.
constexpr std::size_t kCallsPerByte = 32;
constexpr std::size_t kBytesPerByte = 1024;
constexpr std::size_t kOpeningCalls = 32;
constexpr std::size_t kOpeningBytes = 1024;

long exact_clamp(long v) { return std::clamp(v, -32768L, 32767L); }

// The rules of the game, applied to the quantities the game shows between two status
// blocks. Events are recognised by the game's fixed texts; the amounts are taken from
// the game's state, where the reads put them.
class RulesModel {
 public:
  explicit RulesModel(const game::State& s) : s_(s), settled_(s) {}

  void on_text(std::string_view text) {
    if (text.starts_with("Adesso hai: ") || text.starts_with("FINITO!")) {
      settle();
    } else if (text.starts_with("BEL TEMPO") || text.starts_with("BRUTTO TEMPO")) {
      // Only an exactly possible stake is played, and every turn plays one.
      const long total = long{s_.gdentro} + s_.gfuori;
      FUZZ_REQUIRE(total >= 0 && total <= s_.gamberi);
      FUZZ_REQUIRE(s_.gtot == exact_clamp(total));
      FUZZ_REQUIRE(s_.turni == 30 - weathers_);
      FUZZ_REQUIRE(s_.rnd >= 0 && s_.rnd < 90);
      FUZZ_REQUIRE(s_.resto == s_.rnd % 2);
      const bool good = text.starts_with("BEL");
      FUZZ_REQUIRE(good == (s_.resto == 1));
      FUZZ_REQUIRE(!event_);
      event_ = good ? Event::good_weather : Event::bad_weather;
      ++weathers_;
    } else if (text.starts_with("Non puoi mettere in gioco")) {
      const long total = long{s_.gdentro} + s_.gfuori;
      FUZZ_REQUIRE(!(total >= 0 && total <= s_.gamberi));
      FUZZ_REQUIRE(s_.gtot == exact_clamp(total));
    } else if (text.starts_with("SOLDI = ")) {
      // The market's choice has just been read; the amount comes next.
      FUZZ_REQUIRE(!event_);
      if (s_.menu >= 1 && s_.menu <= 5) {
        event_ = static_cast<Event>(s_.menu);
      } else {
        leaving_market_ = true;
      }
    } else if (text.starts_with("Ne puoi comprare al massimo")) {
      FUZZ_REQUIRE(s_.nbcompr == s_.soldi / 150);
    }
  }

  int weathers() const { return weathers_; }

  void require_final_score() const {
    FUZZ_REQUIRE(weathers_ == 31);
    FUZZ_REQUIRE(s_.turni == -1);
    FUZZ_REQUIRE(s_.pfin == exact_clamp(long{s_.soldi} + 2L * s_.gamberi + 50L * s_.barche));
  }

 private:
  enum class Event {
    none = 0,
    buy_shrimps = 1,
    buy_boats,
    buy_full_boats,
    sell_shrimps,
    sell_boats,
    good_weather,
    bad_weather
  };

  // What the quantities must be now, worked out from their values at the last status
  // block and the one event since.
  void settle() {
    long soldi = settled_.soldi;
    long gamberi = settled_.gamberi;
    long barche = settled_.barche;
    const game::State& a = s_;  // the answers read since
    switch (event_ ? *event_ : Event::none) {
      case Event::none:
        break;
      case Event::good_weather:
        FUZZ_REQUIRE(s_.guadagno == exact_clamp(8L * a.gfuori + 2L * a.gdentro));
        soldi = exact_clamp(soldi + s_.guadagno);
        break;
      case Event::bad_weather:
        FUZZ_REQUIRE(s_.guadagno == exact_clamp(4L * a.gdentro));
        gamberi = exact_clamp(gamberi - a.gfuori);
        soldi = exact_clamp(soldi + s_.guadagno);
        break;
      case Event::buy_shrimps:
        if (5L * a.gcompr <= soldi && 10L * barche > gamberi) {
          soldi = exact_clamp(soldi - 5L * a.gcompr);
          gamberi = exact_clamp(gamberi + a.gcompr);
        }
        break;
      case Event::buy_boats:
        if (100L * a.bcompr <= soldi) {
          soldi = exact_clamp(soldi - 100L * a.bcompr);
          barche = exact_clamp(barche + a.bcompr);
        }
        break;
      case Event::buy_full_boats:
        if (150L * a.bgcompr <= soldi) {
          soldi = exact_clamp(soldi - 150L * a.bgcompr);
          barche = exact_clamp(barche + a.bgcompr);
          gamberi = exact_clamp(gamberi + 10L * a.bgcompr);
        }
        break;
      case Event::sell_shrimps:
        if (a.gvend <= gamberi) {
          soldi = exact_clamp(soldi + 2L * a.gvend);
          gamberi = exact_clamp(gamberi - a.gvend);
        }
        break;
      case Event::sell_boats:
        if (a.bvend <= barche && (barche - 1) * 10 >= gamberi) {
          soldi = exact_clamp(soldi + 50L * a.bvend);
          barche = exact_clamp(barche - a.bvend);
        }
        break;
    }
    FUZZ_REQUIRE(s_.soldi == soldi);
    FUZZ_REQUIRE(s_.gamberi == gamberi);
    FUZZ_REQUIRE(s_.barche == barche);
    // The counter goes down by one when the market is left, and only then.
    FUZZ_REQUIRE(s_.turni == settled_.turni - (leaving_market_ ? 1 : 0));
    FUZZ_REQUIRE(s_.turni >= -1);
    event_.reset();
    leaving_market_ = false;
    settled_ = s_;
  }

  const game::State& s_;
  game::State settled_;
  std::optional<Event> event_;
  bool leaving_market_ = false;
  int weathers_ = 0;
};

// Standard input as the back end hands it over, counted.
class CountingInput : public console::LineSource {
 public:
  explicit CountingInput(console::LineSource& inner) : inner_(inner) {}

  console::Line read_line() override {
    FUZZ_REQUIRE(!ended_);
    console::Line line = inner_.read_line();
    // A line either holds something or ends input: a read always gets somewhere.
    FUZZ_REQUIRE(!line.bytes.empty() || line.ends_input);
    bytes_ += line.bytes.size();
    ended_ = line.ends_input;
    return line;
  }

  std::size_t bytes() const { return bytes_; }
  bool ended() const { return ended_; }

 private:
  console::LineSource& inner_;
  std::size_t bytes_ = 0;
  bool ended_ = false;
};

// The game's output on its way to the back end, counted, laid out on a screen model
// and shown to the rules.
class WatchedOutput : public console::Output {
 public:
  WatchedOutput(console::Output& inner, const CountingInput& input, RulesModel& rules)
      : inner_(inner), input_(input), rules_(rules) {}

  void write(std::string_view bytes) override {
    account(bytes.size());
    rules_.on_text(bytes);
    inner_.write(bytes);
    screen_.write(bytes);
    fuzz::require_screen_sane(screen_);
  }

  void clear() override {
    account(1);
    inner_.clear();
    screen_.clear();
    fuzz::require_screen_sane(screen_);
  }

  std::size_t bytes() const { return bytes_; }

 private:
  void account(std::size_t n) {
    ++calls_;
    bytes_ += n;
    // Checked as it goes, so that a game that stops reading is caught at once.
    const std::size_t in = input_.bytes();
    FUZZ_REQUIRE(calls_ <= kOpeningCalls + kCallsPerByte * (in + 1));
    FUZZ_REQUIRE(bytes_ <= kOpeningBytes + kBytesPerByte * (in + 1));
  }

  console::Output& inner_;
  const CountingInput& input_;
  RulesModel& rules_;
  console::Screen screen_;
  std::size_t calls_ = 0;
  std::size_t bytes_ = 0;
};

int memory_file(const char* name) {
  int fd = memfd_create(name, MFD_CLOEXEC);
  FUZZ_REQUIRE(fd >= 0);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int in_fd = memory_file("gamberi-stdin");
  static const int out_fd = memory_file("gamberi-stdout");
  FUZZ_REQUIRE(ftruncate(in_fd, 0) == 0 && ftruncate(out_fd, 0) == 0);
  FUZZ_REQUIRE(size == 0 || pwrite(in_fd, data, size, 0) == static_cast<ssize_t>(size));
  FUZZ_REQUIRE(lseek(in_fd, 0, SEEK_SET) == 0 && lseek(out_fd, 0, SEEK_SET) == 0);

  std::unique_ptr<console::Backend> backend = console::open_stream_backend(in_fd, out_fd);
  game::State state;
  game::WeatherGenerator weather;
  RulesModel rules(state);
  CountingInput input(backend->input());
  WatchedOutput output(backend->output(), input, rules);
  console::Console con(output, input);

  console::Ending how = console::Ending::finished;
  try {
    game::play(con, state, weather);
  } catch (const console::SessionEnded& e) {
    how = e.how();
  }

  if (how == console::Ending::break_key || how == console::Ending::hung_up) {
    // Only a signal can end a wait on these files: the fuzzer itself is being stopped
    // (Ctrl+C, or a kill). That is no finding, and the back end will not wait again.
    std::fputs("game fuzzer: stopped by a signal\n", stderr);
    std::_Exit(1);
  }
  if (how == console::Ending::finished) {
    rules.require_final_score();
  } else {
    // Writing to a file cannot fail: only the end of input is left to cut a game short.
    FUZZ_REQUIRE(how == console::Ending::input_ended);
    FUZZ_REQUIRE(input.ended());
    FUZZ_REQUIRE(input.bytes() == size);
  }
  FUZZ_REQUIRE(backend->finish(how) == console::exit_status(how));

  // What reached the file: the texts in UTF-8, at most three bytes a character.
  struct stat st {};
  FUZZ_REQUIRE(fstat(out_fd, &st) == 0);
  FUZZ_REQUIRE(static_cast<std::size_t>(st.st_size) <= 3 * output.bytes());
  FUZZ_REQUIRE(static_cast<std::size_t>(st.st_size) >= output.bytes());
  return 0;
}
