// An array in the host's memory. The module's own heap is about 100 KB, so whatever grows with the device,
// the page or a setting lives in one of these.
#pragma once

#include <limits>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

#include "frame/report.h"

namespace nandgang {

inline constexpr char kNoHostMemory[] = "No Enough Memory!";

template <typename T>
class HostArray {
    static_assert(std::is_trivially_destructible_v<T>);

public:
    HostArray() = default;

    // `count` copies of `fill`. When the host has no memory, the operation ends with `text` reported at `at`.
    HostArray(FlashProgAPI& host, u64 count, const T& fill = T{}, const char* text = kNoHostMemory,
              ErrorAt at = ErrorAt(ERR_CONFIG))
        : m_host(&host) {
        if (count == 0) return;
        const bool addressable = count <= std::numeric_limits<u32>::max() / sizeof(T);
        void* memory = addressable ? host.MemAlloc(static_cast<u32>(count * sizeof(T))) : nullptr;
        if (memory == nullptr) RaiseError(host, at, "%s", text);
        m_items = {static_cast<T*>(memory), static_cast<std::size_t>(count)};
        std::uninitialized_fill(m_items.begin(), m_items.end(), fill);
    }

    HostArray(HostArray&& other) noexcept : m_host(other.m_host), m_items(std::exchange(other.m_items, {})) {}

    HostArray& operator=(HostArray&& other) noexcept {
        std::swap(m_host, other.m_host);
        std::swap(m_items, other.m_items);
        return *this;
    }

    ~HostArray() {
        if (!m_items.empty()) m_host->MemFree(m_items.data());
    }

    // The container interface, by which it also converts to a std::span.
    u32 size() const { return static_cast<u32>(m_items.size()); }
    bool empty() const { return m_items.empty(); }
    T* data() { return m_items.data(); }
    const T* data() const { return m_items.data(); }
    T* begin() { return data(); }
    const T* begin() const { return data(); }
    T* end() { return data() + size(); }
    const T* end() const { return data() + size(); }
    T& operator[](std::size_t index) { return m_items[index]; }
    const T& operator[](std::size_t index) const { return m_items[index]; }

private:
    FlashProgAPI* m_host = nullptr;
    std::span<T> m_items;
};

}  // namespace nandgang
