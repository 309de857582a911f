#pragma once

namespace tavik::mls {

// A refusal of the engine, carrying the error code the caller receives. It
// is deliberately not a std::exception: the steps that map protocol
// failures to their own code catch std::exception and must let a code that
// was already decided pass through unchanged.
struct EngineFailure {
    const char* code;
};

}  // namespace tavik::mls
