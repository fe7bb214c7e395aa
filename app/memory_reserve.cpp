#include "memory_reserve.hpp"

#include <cstdlib>
#include <new>

namespace app {
namespace {

// Enough for the exception and the unwinding, and small enough to come from the heap
// itself, where freeing it leaves it to the next small allocation, not from a mapping of
// its own that would go back to the system.
constexpr std::size_t kReserveBytes = 32 * 1024;

void* g_reserve = nullptr;

void give_back_reserve() {
  std::free(g_reserve);
  g_reserve = nullptr;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

}  // namespace

bool hold_memory_reserve() {
  g_reserve = std::malloc(kReserveBytes);
  if (g_reserve == nullptr) return false;
  std::set_new_handler(give_back_reserve);
  return true;
}

}  // namespace app
