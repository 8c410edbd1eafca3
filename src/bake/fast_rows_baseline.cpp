// The fast row loops for the baseline instruction set (SSE2 on x86, plain
// doubles elsewhere).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#define FAST_ROWS_SSE2 1
#endif

#include "bake/band_rows.h"
#include "bake/chunk_frame.h"
#include "bake/engine_threads.h"
#include "bake/fast_bake_tables.h"
#include "bake/pixel_ops.h"
#include "bake/resample_kernels.h"
#include "bake/rounded_trig.h"
#include "plugin/bake_parameters.h"

#define FAST_ROWS_NAMESPACE fast_rows_baseline
#define FAST_ROWS_AVX2 0
#include "bake/fast_bake_rows.inc"
