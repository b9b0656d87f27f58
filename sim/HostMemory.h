// The memory that the host lends to the module. Each piece is an allocation of its own, so that a sanitizer
// sees an overrun, and starts out as garbage, so that a missing fill shows on the flash.
#pragma once

#include <map>
#include <memory>

#include "platform/types.h"

namespace nandgang::sim {

class HostMemory {
public:
    static constexpr u8 kGarbage = 0xA5;
    static constexpr u64 kCapacity = 64 << 20;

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
    struct Piece {
        std::unique_ptr<u8[]> memory;
        u32 bytes = 0;
    };

    std::map<void*, Piece> m_pieces;
    u32 m_requests = 0;
    u32 m_failing_request = 0;
    u32 m_largest_request = 0;
    u64 m_outstanding_bytes = 0;
    u64 m_peak_bytes = 0;
};

}  // namespace nandgang::sim
