#pragma once

// One hostile scene and what must come of it, checked the same way for every case.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "stream_scene.hpp"

namespace stream_scene {

// Memory a run may use beyond that of a run on empty input, whatever its input.
constexpr long kMemoryMarginKiB = 24 * 1024;
constexpr std::size_t kMiB = 1024 * 1024;

// A whole game of stakes of nothing, which scores 70.
inline const std::string kTurns = repeat("0 0\n6\n", 31);
constexpr std::string_view kScore70 = "Il tuo punteggio finale \xC3\xA8 stato: 70";
constexpr std::string_view kPrompt = "Premere INVIO per continuare...";
constexpr std::string_view kStakeQuestion = "Quanti gamberi vuoi tenere all'interno? \n";

// 0 when the final score was printed, 255 when not.
constexpr int kFinishedOr255 = -2;

struct Case {
  const char* name;
  Scene scene;
  int status;
  std::string_view must_print;  // empty: nothing in particular
  std::size_t max_out_bytes;
};

// The memory of a run that reads nothing at all: the program and its runtime.
inline long baseline_rss_kib() {
  static const long kib = run(from(In::dev_null)).max_rss_kib;
  return kib;
}

// It ends by itself with the status it must have, never by a signal, never hangs,
// never grows its memory with the input, and ends soon after a signal it was sent.
inline void check(const Case& c) {
  SCOPED_TRACE(c.name);
  const Outcome o = run(c.scene);
  ASSERT_FALSE(o.hung) << "still running at the deadline"
                       << (o.signal_sent ? " after the signal" : "")
                       << "; output so far: " << o.out_bytes << " bytes, ending in "
                       << o.out_tail.substr(o.out_tail.size() > 200 ? o.out_tail.size() - 200 : 0);
  EXPECT_EQ(o.killed_by, 0) << "ended by signal " << o.killed_by;
  if (c.scene.signal != 0) {
    EXPECT_TRUE(o.signal_sent) << "ended before it could be sent";
  }
  EXPECT_TRUE(o.exited);
  const bool finished = o.printed("Il tuo punteggio finale");
  EXPECT_EQ(o.status, c.status == kFinishedOr255 ? (finished ? 0 : 255) : c.status);
  EXPECT_LE(o.max_rss_kib, baseline_rss_kib() + kMemoryMarginKiB)
      << "for " << c.scene.feed.size() << " bytes of input";
  EXPECT_LE(o.out_bytes, c.max_out_bytes);
  if (!c.must_print.empty()) {
    EXPECT_TRUE(o.printed(c.must_print))
        << "missing: " << c.must_print << "\nlast output: " << o.out_tail;
  }
}

}  // namespace stream_scene
