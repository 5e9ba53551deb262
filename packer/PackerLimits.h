// What one packed installer can hold. The resource update keeps the whole
// image in memory with 32-bit sizes and crashes under Wine a little above
// 2 GB, so the template and everything written into it stay below this.
#pragma once

#include <cstdint>

constexpr uint64_t kMaxPackedBytes = 2000000000;
