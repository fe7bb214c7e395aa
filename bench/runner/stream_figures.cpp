// Games on pipes: the scripted game, a game spent in the market, a 50 MB line and 10 MB
// of refused stakes, each against cat moving the same bytes and, where the game's own
// work is what counts, against the plain C game; and their peak memory, which must not
// grow with the input.

#include "common.hpp"
#include "peak_memory.hpp"
#include "pipes.hpp"
#include "report.hpp"
#include "samples.hpp"
#include "setup.hpp"

namespace bench {
namespace {

constexpr int kFinished = 0;
constexpr int kInputEnded = 255;

// An input for a game on pipes, and what the game must write for it.
struct Workload {
  std::string name;  // for messages
  std::string file;  // for the files written for it
  std::string input;
  int status = kFinished;
  std::string ending;     // the output ends with it
  std::string counted;    // the output holds it
  std::size_t times = 0;  // so many times
};

std::string megabytes(std::size_t bytes) {
  return std::to_string((bytes + 500'000) / 1'000'000) + " MB";
}

std::string kilobytes(std::size_t bytes) { return std::to_string((bytes + 500) / 1000) + " KB"; }

std::string repeated(std::string_view piece, std::size_t bytes) {
  std::string text;
  text.reserve(bytes);
  while (text.size() + piece.size() <= bytes) text += piece;
  return text;
}

Workload scripted(const Setup& s) {
  return {"the scripted game",
          "scripted-game",
          scripted_game(s),
          kFinished,
          std::string(kScriptedScore) + "\n",
          "Hai guadagnato",
          31};
}

Workload market(const Setup& s) {
  const PipeRun made = run_on_pipes({s.datum("make-market-game")}, "");
  expect(made, 0, "make-market-game");
  return {"the market game",
          "market-game",
          made.output,
          kFinished,
          "Il tuo punteggio finale \u00e8 stato: 1030\n",
          "MERCATINO DEL PESCATORE",
          372};
}

// One line with no line end: the opening takes its first byte, the first stake question
// throws the rest away, and the second finds the end of input.
Workload long_line(std::size_t bytes) {
  return {"the " + megabytes(bytes) + " line",
          "long-line",
          std::string(bytes, 'x'),
          kInputEnded,
          "Quanti gamberi vuoi tenere fuori? \n",
          "Adesso hai:",
          1};
}

// Every line a refused stake: 99999 shrimps inside, and no number for outside.
Workload refused_stakes(std::size_t bytes) {
  Workload w{"the " + megabytes(bytes) + " of refused stakes",
             "refused-stakes",
             repeated("99999 junk\n", bytes),
             kInputEnded,
             "Quanti gamberi vuoi tenere all'interno? \n",
             "Non puoi mettere in gioco",
             0};
  w.times = w.input.size() / 11;
  return w;
}

// gamberi's output, once it has shown that it ends as it should and that the plain C
// game writes the very same bytes.
std::string checked_output(const Setup& s, const Workload& w) {
  PipeRun game = run_on_pipes({s.gamberi}, w.input);
  expect(game, w.status, "gamberi on " + w.name);
  if (!game.output.ends_with(w.ending)) {
    fail("gamberi's output on " + w.name + " does not end with \"" + w.ending + "\"");
  }
  const std::size_t n = count(game.output, w.counted);
  if (n != w.times) {
    fail("gamberi's output on " + w.name + " holds \"" + w.counted + "\" " + std::to_string(n) +
         " times instead of " + std::to_string(w.times));
  }
  PipeOptions same;
  same.expected = &game.output;
  expect(run_on_pipes({s.tool("plain_game")}, w.input, same), w.status,
         "the plain C game on " + w.name + " (it must write what gamberi writes)");
  return std::move(game.output);
}

// One program on pipes, and what it must do.
struct Run {
  std::vector<std::string> argv;
  std::string_view input;
  PipeOptions options;
  int status = 0;
  std::string who;
};

PipeOptions expecting(const std::string& output) {
  PipeOptions options;
  options.expected = &output;
  return options;
}

Run game_run(const Setup& s, const Workload& w, const std::string& output) {
  return {{s.gamberi}, w.input, expecting(output), w.status, "gamberi on " + w.name};
}

Run plain_run(const Setup& s, const Workload& w, const std::string& output) {
  return {{s.tool("plain_game")},
          w.input,
          expecting(output),
          w.status,
          "the plain C game on " + w.name};
}

// cat writing the output from a file.
Run cat_output_run(const std::string& file, const std::string& output) {
  return {{"cat", file}, "", expecting(output), 0, "cat of an output"};
}

// cat reading the same input, to /dev/null.
Run cat_input_run(const Workload& w) {
  PipeOptions discard;
  discard.output_to_null = true;
  return {{"cat"}, w.input, discard, 0, "cat of " + w.name};
}

long peak(const Setup& s, const Run& r) {
  const PeakMemory memory(s, "pipes");
  long most = 0;
  for (int i = 0; i < kMemoryRuns; ++i) {
    expect(run_on_pipes(memory.wrap(r.argv), r.input, r.options), r.status, r.who);
    most = std::max(most, memory.kib());
  }
  return most;
}

// Each run in turn, over and over, then the peak memory of each.
std::vector<Samples> measure(const Setup& s, const std::vector<Run>& runs) {
  std::vector<Samples> samples(runs.size());
  for (int i = 0; i < s.runs; ++i) {
    for (std::size_t j = 0; j < runs.size(); ++j) {
      const PipeRun run = run_on_pipes(runs[j].argv, runs[j].input, runs[j].options);
      expect(run, runs[j].status, runs[j].who);
      samples[j].add(run.wall_us);
    }
  }
  for (std::size_t j = 0; j < runs.size(); ++j) samples[j].add_peak(peak(s, runs[j]));
  return samples;
}

// The game, the plain C game and cat writing the same output.
std::vector<Samples> measure_output(const Setup& s, const Workload& w, const std::string& output) {
  const std::string file = s.scratch(w.file + ".out");
  write_file(file, output);
  return measure(s,
                 {game_run(s, w, output), plain_run(s, w, output), cat_output_run(file, output)});
}

Measure peak_of_game(const Setup& s, const Workload& w) {
  const std::string output = checked_output(s, w);
  return {static_cast<double>(peak(s, game_run(s, w, output))), "KiB"};
}

const Goal kFlat = ratio_at_most(1.05, "flat (\u2264 1.05x)");

}  // namespace

void stream_figures(const Setup& s) {
  enum { kGame, kPlain, kCat };
  const Workload game = scripted(s);
  const std::vector<Samples> g = measure_output(s, game, checked_output(s, game));
  report("Scripted 31-turn game with trades on pipes: wall time", g[kGame].time(),
         "`cat` of the same output", g[kCat].time(), ratio_at_most(1.0));
  report("The same game", g[kGame].time(), "the plain C game", g[kPlain].time(),
         ratio_at_most(1.1));

  const Workload trades = market(s);
  const std::string trades_output = checked_output(s, trades);
  const std::vector<Samples> m = measure_output(s, trades, trades_output);
  report("Market game on pipes, 372 market screens (" + kilobytes(trades_output.size()) +
             " out): wall time",
         m[kGame].time(), "`cat` of the same output", m[kCat].time(), ratio_at_most(1.2));
  report("The same game", m[kGame].time(), "the plain C game", m[kPlain].time(), no_goal());

  const Workload line = long_line(50'000'000);
  const std::string line_output = checked_output(s, line);
  const std::vector<Samples> l = measure(s, {game_run(s, line, line_output), cat_input_run(line)});
  report("A 50 MB line with no line end on pipes: wall time", l[kGame].time(),
         "`cat` of the same input to /dev/null", l.back().time(), ratio_at_most(1.0));

  const Workload refused = refused_stakes(10'000'000);
  const std::string refused_output = checked_output(s, refused);
  const std::vector<Samples> r = measure_output(s, refused, refused_output);
  // Against the plain C game, which reads and writes the same pipes in the same steps:
  // `cat` writes its 170 MB at once, and its time swings threefold with the core that the
  // pipe's reader runs on.
  report("10 MB of refused stakes (\"99999 junk\" lines, " + megabytes(refused_output.size()) +
             " out) on pipes: wall time",
         r[kGame].time(), "the plain C game", r[kPlain].time(), ratio_at_most(1.1));
  report("The same input", r[kGame].time(), "`cat` of the same output", r[kCat].time(), no_goal());

  report("Peak memory on pipes: the scripted game", g[kGame].memory(), "`cat` of its output",
         g[kCat].memory(), ratio_at_most(1.2));
  report("Peak memory on pipes: the 50 MB line", l[kGame].memory(), "`cat` of the line",
         l.back().memory(), ratio_at_most(1.2));
  report("Peak memory on pipes: the refused stakes", r[kGame].memory(), "`cat` of their output",
         r[kCat].memory(), ratio_at_most(1.2));
  report("Peak memory with 10x the input: the 50 MB line", l[kGame].memory(), "a 5 MB line",
         peak_of_game(s, long_line(5'000'000)), kFlat);
  report("Peak memory with 10x the input: 10 MB of refused stakes", r[kGame].memory(),
         "1 MB of them", peak_of_game(s, refused_stakes(1'000'000)), kFlat);
}

}  // namespace bench
