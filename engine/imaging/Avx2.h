#pragma once

// AVX2 kernels of page imaging are compiled per function (the build targets plain x86-64) and
// chosen at run time; elsewhere only the portable code exists.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define IMAGING_AVX2 1
#define IMAGING_AVX2_FUNCTION __attribute__((target("avx2")))
#include <immintrin.h>
#else
#define IMAGING_AVX2 0
#endif

namespace imaging {

// True when this processor runs the AVX2 kernels.
inline bool hasAvx2()
{
#if IMAGING_AVX2
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

} // namespace imaging
