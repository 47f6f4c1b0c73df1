#pragma once

// The hot loops are built twice: for the SSE2 baseline, and in AVX's encoding of the
// same 128-bit operations (three operands, so no register copies), picked when the
// program is loaded by the processor it runs on. Every operation is the same, so a render
// is the same on both; nothing is fused. A marked function takes the functions it calls
// that the compiler can see into itself where it can, so its lambdas and helpers are
// encoded as it is; a large function it calls is not always taken in, so the hot ones are
// marked themselves, and a helper it calls should be inline or of its file alone: one
// that is neither can stay a call, in the baseline's encoding.
// GCC on x86-64 only; sanitized builds take the baseline alone.

#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && ! defined(__SANITIZE_ADDRESS__)                \
    && ! defined(__SANITIZE_THREAD__)
#define BV_EACH_CPU __attribute__ ((target_clones ("avx", "default"), flatten))
#else
#define BV_EACH_CPU
#endif
