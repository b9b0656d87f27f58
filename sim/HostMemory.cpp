#include "sim/HostMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace nandgang::sim {

void* HostMemory::Allocate(u32 bytes) {
    m_largest_request = std::max(m_largest_request, bytes);
    if (++m_requests == m_failing_request || m_outstanding_bytes + bytes > kCapacity) return nullptr;

    auto memory = std::make_unique_for_overwrite<u8[]>(bytes);
    u8* const address = memory.get();
    std::fill_n(address, bytes, kGarbage);
    m_pieces[address] = {std::move(memory), bytes};
    m_outstanding_bytes += bytes;
    m_peak_bytes = std::max(m_peak_bytes, m_outstanding_bytes);
    return address;
}

void HostMemory::Free(void* memory) {
    if (memory == nullptr) return;
    const auto piece = m_pieces.find(memory);
    if (piece == m_pieces.end()) {
        // The callers are destructors, which an exception cannot leave.
        std::fputs("the module freed memory that the host had not lent it\n", stderr);
        std::abort();
    }
    m_outstanding_bytes -= piece->second.bytes;
    m_pieces.erase(piece);
}

}  // namespace nandgang::sim
