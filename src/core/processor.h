// The processor family the compiler targets, for the few places that use
// instructions of their own: the vector kernels of the grid transforms and
// the spin-wait of the worker threads. Everything else is plain C++.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define KAVREL_X86 1
#else
#define KAVREL_X86 0
#endif

namespace core {

// Tells the processor that the calling thread spins waiting (easing the
// pipeline and the power); nothing where the family has no such hint.
inline void spin_pause() {
#if KAVREL_X86
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  __asm__ __volatile__("yield");
#endif
}

}  // namespace core
