// Compiler barriers around a floating-point operation: the value has to be in
// a register at this point, so the operation can move neither before the
// status flags are cleared or saved nor after they are tested or restored.
// g++ and clang both reorder plain arithmetic across fetestexcept otherwise.
#pragma once

namespace korvane::fp {

#if defined(__x86_64__) || defined(__i386__)
#define KORVANE_FP_REG "x"
#elif defined(__aarch64__)
#define KORVANE_FP_REG "w"
#else
#define KORVANE_FP_REG "r"
#endif

// The operand may have changed: the operation must read it after this point.
inline void Launder(double& v) { asm volatile("" : "+" KORVANE_FP_REG(v)); }
// The result is needed here: the operation must be done before this point.
inline void Use(double v) { asm volatile("" ::KORVANE_FP_REG(v)); }

#undef KORVANE_FP_REG

}  // namespace korvane::fp
