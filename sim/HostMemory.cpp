/*
 * Lends the module memory up to a cap, and owns each piece in m_pieces until it is freed.
 */
#include "sim/HostMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace nandgang::sim {

HostBuffer AdoptBuffer(void* memory) {
    if (memory == nullptr) throw std::bad_alloc();
    return HostBuffer(static_cast<u8*>(memory));
}

void* HostMemory::Allocate(u32 bytes) {
    m_largest_request = std::max(m_largest_request, bytes);
    // A refused request still counts, and may be the largest, but adds nothing to the bytes
    // outstanding.
    if (++m_requests == m_failing_request || m_outstanding_bytes + bytes > kCapacity) return nullptr;

    u8* const address = m_pieces.emplace_back(Piece{AdoptBuffer(std::malloc(bytes)), bytes}).memory.get();
    std::fill_n(address, bytes, kGarbage);
    m_outstanding_bytes += bytes;
    m_peak_bytes = std::max(m_peak_bytes, m_outstanding_bytes);
    return address;
}

void HostMemory::Free(void* memory) {
    if (memory == nullptr) return;
    const auto piece = std::ranges::find(m_pieces, memory, [](const Piece& lent) { return lent.memory.get(); });
    if (piece == m_pieces.end()) {
        // The callers are destructors, which an exception cannot leave.
        std::fputs("the module freed memory that the host had not lent it\n", stderr);
        std::abort();
    }
    // The size has to be taken first, since erasing the piece releases its memory and invalidates
    // the iterator.
    m_outstanding_bytes -= piece->bytes;
    m_pieces.erase(piece);
}

}  // namespace nandgang::sim
