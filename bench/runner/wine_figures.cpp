// Games on pipes under Debian's wine64: gamberi.exe against the plain C game
// cross-built the same way (bench/run builds both in the folder it names in
// BENCH_WINDOWS_BUILD, where wine64 and mingw-w64 are at hand), on the scripted and the
// market game. Both run in one wine prefix of the runner's own, whose wine server runs
// for the whole figure, so that no run pays for starting one; each run still starts a
// Windows process under wine, as a Windows shell would.

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common.hpp"
#include "pipes.hpp"
#include "report.hpp"
#include "samples.hpp"
#include "setup.hpp"

namespace bench {
namespace {

// Debian's wine64 package puts its loader and its server here; the `wine` package
// adds wrappers on PATH.
constexpr const char* kWine = "/usr/lib/wine/wine64";
constexpr const char* kWineServer = "/usr/lib/wine/wineserver";

struct Game {
  std::string name;
  std::string input;
  std::string output;  // what gamberi writes on Debian, which both must write
};

// The wine server of the runner's prefix, from the first run to the last.
class WineServer {
 public:
  explicit WineServer(const Setup& s) {
    // The server of a prefix lives in it: the folder comes first, named as wine wants
    // it, from the root.
    const std::filesystem::path prefix = std::filesystem::absolute(s.scratch("wine"));
    std::filesystem::create_directories(prefix);
    setenv("WINEPREFIX", prefix.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "winemenubuilder.exe=d;mscoree=d;mshtml=d", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    expect(run_on_pipes({kWineServer, "--persistent"}, ""), 0, "wineserver --persistent");
    // The prefix made, and the services it starts running: they keep what they were
    // given open, so nothing waits for their output.
    PipeOptions unread;
    unread.output_to_null = true;
    expect(run_on_pipes({kWine, "wineboot", "--init"}, "", unread), 0, "wineboot --init");
  }
  ~WineServer() {
    PipeOptions unread;
    unread.output_to_null = true;
    run_on_pipes({kWineServer, "--kill"}, "", unread);
  }
  WineServer(const WineServer&) = delete;
  WineServer& operator=(const WineServer&) = delete;
};

}  // namespace

void wine_figures(const Setup& s) {
  const char* build = std::getenv("BENCH_WINDOWS_BUILD");
  if (build == nullptr || *build == '\0') {
    std::printf("(no figures under wine: bench/run found no wine64 or no mingw-w64 compiler)\n");
    return;
  }
  const std::string game_exe = std::string(build) + "/gamberi.exe";
  const std::string plain_exe = std::string(build) + "/bench/plain_game.exe";
  const WineServer server(s);

  const PipeRun made = run_on_pipes({s.datum("make-market-game")}, "");
  expect(made, 0, "make-market-game");
  std::vector<Game> games = {{"the scripted game", scripted_game(s), {}},
                             {"the market game", made.output, {}}};
  for (Game& g : games) {
    PipeRun reference = run_on_pipes({s.gamberi}, g.input);
    expect(reference, 0, "gamberi on " + g.name);
    g.output = std::move(reference.output);
  }

  for (const Game& g : games) {
    PipeOptions same;
    same.expected = &g.output;
    const std::vector<std::string> programs[2] = {{kWine, game_exe}, {kWine, plain_exe}};
    const char* who[2] = {"gamberi.exe under wine", "the plain C game under wine"};
    Samples samples[2];
    for (int i = 0; i < s.runs; ++i) {
      for (int p = 0; p < 2; ++p) {
        const PipeRun run = run_on_pipes(programs[p], g.input, same);
        expect(run, 0,
               std::string(who[p]) + " on " + g.name +
                   " (it must write what gamberi "
                   "writes on Debian)");
        samples[p].add(run.wall_us);
      }
    }
    report("The " + g.name.substr(4) + " on pipes under wine: wall time", samples[0].time(),
           "the plain C game cross-built the same way", samples[1].time(), ratio_at_most(1.1));
  }
}

}  // namespace bench
