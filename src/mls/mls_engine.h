#ifndef TAVIK_MLS_ENGINE_H
#define TAVIK_MLS_ENGINE_H

/* The MLS group engine's only entry points. One JSON request in (the
 * operation, its inputs and the complete engine state), one JSON reply out
 * (the output and the new state, or an error code). Nothing is kept between
 * calls and no error or exception crosses these functions. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define TAVIK_MLS_NOEXCEPT noexcept
extern "C" {
#else
#define TAVIK_MLS_NOEXCEPT
#endif

/* The reply: UTF-8 JSON without a terminating NUL, in a buffer of exactly
 * `length` bytes. `data` is never null and `length` never zero. */
typedef struct MlsEngineReply {
    uint8_t* data;
    size_t length;
} MlsEngineReply;

/* Reads `length` bytes at `request` (neither kept nor modified). */
MlsEngineReply mls_engine_call(const uint8_t* request, size_t length) TAVIK_MLS_NOEXCEPT;

/* Releases a reply exactly as mls_engine_call returned it, overwriting every
 * byte with zero first. A null pointer does nothing. */
void mls_engine_free(uint8_t* data, size_t length) TAVIK_MLS_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
