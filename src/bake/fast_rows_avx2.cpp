// The fast row loops built for AVX2, chosen at run time when the processor
// has it. Every header is included before the target switch, so nothing
// outside this file's own namespace is built for AVX2. AVX2 brings no fused
// multiply-add (that would be FMA), so every product is rounded before its
// sum, as in the plain loops.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "bake/band_rows.h"
#include "bake/chunk_frame.h"
#include "bake/engine_threads.h"
#include "bake/fast_bake_tables.h"
#include "bake/pixel_ops.h"
#include "bake/resample_kernels.h"
#include "bake/rounded_trig.h"
#include "plugin/bake_parameters.h"

#if defined(__x86_64__) || defined(__i386__)
// (clang, which builds the fuzz targets, takes the target switch as an
// attribute of every function that follows.)
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#define FAST_ROWS_NAMESPACE fast_rows_avx2
#define FAST_ROWS_AVX2 1
#include "bake/fast_bake_rows.inc"
#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#else
// No AVX2 outside x86: the baseline build stands in.
namespace fast_rows_avx2 {
RowRunners SelectRunners(int32_t planes, ResampleMode mode) {
  return fast_rows_baseline::SelectRunners(planes, mode);
}
}  // namespace fast_rows_avx2
#endif
