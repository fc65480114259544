// Internal helper of the bit strings.
#pragma once

#include <cstdint>

namespace gentoolcmd::detail {

// The low 16 bits of Value shifted right by Count (no shift for Count <= 0).
int32_t ShiftRight(int32_t Value, int16_t Count);

}  // namespace gentoolcmd::detail
