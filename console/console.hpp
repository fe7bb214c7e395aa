#pragma once

#include <cstdint>
#include <string_view>

#include "output.hpp"
#include "reader.hpp"

namespace console {

// A scanf format the game may use: "%d", or "%d%", which reads exactly alike (the lone
// '%' ends the scan without waiting for anything more). Checked when the program is
// compiled.
class IntFormat {
 public:
  consteval IntFormat(const char* format) {
    std::string_view f(format);
    if (f != "%d" && f != "%d%") throw "scanf reads one integer with \"%d\" or \"%d%\"";
  }
};

// The console as the game sees it: four calls and nothing else.
class Console {
 public:
  Console(Output& output, LineSource& input) : output_(output), reader_(input) {}

  // The text with its one "%d", if any, replaced by a 16-bit quantity in decimal.
  __attribute__((format(printf, 2, 3))) int printf(const char* format, ...);
  void clrscr();
  // The end of input ends the game: no read could ever get input again, so rather than
  // return -1 these two throw SessionEnded(Ending::input_ended).
  ReadResult scanf(IntFormat format, std::int16_t& target);
  int fgetc();

 private:
  Output& output_;
  Reader reader_;
};

}  // namespace console
