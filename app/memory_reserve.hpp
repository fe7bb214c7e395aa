#pragma once

namespace app {

// Memory held back from the start for the way out of an address space limit (ulimit -v)
// that the program cannot work in. When an allocation first fails, the reserve is given
// back and the failure thrown as std::bad_alloc: the C++ runtime then has room for the
// exception itself, which it would otherwise lack when the limit is met early, and abort
// the program. Says whether the reserve could be had at all; where it could not, the
// program cannot even start.
bool hold_memory_reserve();

}  // namespace app
