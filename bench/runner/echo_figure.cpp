// Key to echo on a terminal: a key typed at the first stake question until its echo
// comes back, against a raw-mode program that writes back every byte it reads.

#include "common.hpp"
#include "pty.hpp"
#include "report.hpp"
#include "setup.hpp"

namespace bench {
namespace {

constexpr int kKeys = 1000;

// The median time from a key to the first byte of its echo, over keys that alternate a
// digit and Backspace so that the line never fills. `echoes` says whether what came
// back is the echo of the key.
template <typename Echoes>
double echo_latency(PtyProcess& p, Echoes echoes) {
  std::vector<double> us;
  for (int i = 0; i < kKeys; ++i) {
    const std::string key = i % 2 == 0 ? "1" : "\x7f";
    p.wait_until_waiting();
    const std::size_t from = p.seen().size();
    const Clock::time_point sent = p.send(key);
    if (!p.read_more()) fail("no echo of a key");
    us.push_back(micros(Clock::now() - sent));
    // Whatever else the echo writes belongs to this key, not the next.
    p.wait_until_waiting();
    p.read_until_quiet(2);
    if (!echoes(key, p.seen().substr(from))) fail("the echo of a key is not what it should be");
  }
  return median(us);
}

}  // namespace

void echo_figure(const Setup& s) {
  PtyProcess game({s.gamberi});
  if (!game.settle() || game.seen().find(kOpeningPrompt) == std::string::npos) {
    fail("no opening on the terminal");
  }
  game.send("\r");
  if (!game.settle() || game.seen().find("all'interno?") == std::string::npos) {
    fail("no first stake question on the terminal");
  }
  const double echo = echo_latency(game, [](const std::string& key, const std::string& echo) {
    return key != "1" || echo.find('1') != std::string::npos;
  });
  // The keys left the line empty: the game still takes a stake, and plays the turn.
  const std::size_t from = game.seen().size();
  game.send("10 0\r");
  if (!game.settle() || game.seen().find("BRUTTO TEMPO", from) == std::string::npos) {
    fail("the game did not take a stake after the echo figure");
  }

  PtyProcess raw({s.tool("raw_echo")});
  const double raw_echo = echo_latency(
      raw, [](const std::string& key, const std::string& echo) { return echo == key; });
  raw.send("\x04");
  if (raw.finish().status != 0) fail("raw_echo did not end");

  report("Key to echo on a terminal, median of " + std::to_string(kKeys), {echo, "us"},
         "a raw-mode program echoing each byte", {raw_echo, "us"}, ratio_at_most(1.15));
}

}  // namespace bench
