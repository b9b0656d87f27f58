// The memory that the host lends to the module. Each piece is an allocation of its own, so that a sanitizer
// sees an overrun, and starts out as garbage, so that a missing fill shows on the flash.
#pragma once

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/types.h"

namespace nandgang::sim {

// The host's buffers come from malloc, which keeps them out of a measurement of the module's use of new.
struct FreeBuffer {
    void operator()(u8* memory) const { std::free(memory); }
};
using HostBuffer = std::unique_ptr<u8, FreeBuffer>;

// Takes over what malloc or calloc answered; null is a std::bad_alloc.
HostBuffer AdoptBuffer(void* memory);

class HostMemory {
public:
    static constexpr u8 kGarbage = 0xA5;
    static constexpr u64 kCapacity = 64 << 20;

    HostMemory() { m_pieces.reserve(kUsualPieces); }

    // Null when the request is the one set to fail, or does not fit the capacity.
    void* Allocate(u32 bytes);

    // Ends the program when given anything but null or an outstanding piece.
    void Free(void* memory);

    // The n-th request from now, counted from 1, is refused.
    void FailRequest(u32 nth) { m_failing_request = m_requests + nth; }

    u32 Requests() const { return m_requests; }
    u32 LargestRequest() const { return m_largest_request; }
    std::size_t OutstandingPieces() const { return m_pieces.size(); }
    u64 OutstandingBytes() const { return m_outstanding_bytes; }
    u64 PeakBytes() const { return m_peak_bytes; }

private:
    static constexpr std::size_t kUsualPieces = 256;

    struct Piece {
        HostBuffer memory;
        u32 bytes = 0;
    };

    std::vector<Piece> m_pieces;
    u32 m_requests = 0;
    u32 m_failing_request = 0;
    u32 m_largest_request = 0;
    u64 m_outstanding_bytes = 0;
    u64 m_peak_bytes = 0;
};

}  // namespace nandgang::sim
