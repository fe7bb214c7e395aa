#pragma once

// Whether the program, built as the tests are, carries the sanitizers' runtime, which
// needs things of its own that some tests take away from the program: /proc (the leak
// checker reads its threads there), address space (terabytes of shadow memory), and
// file descriptors (a pipe through which it checks that memory can be read before it
// reads it in a report or a check of an object's type).
namespace sanitized_build {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

}  // namespace sanitized_build
