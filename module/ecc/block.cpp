#include "ecc/block.h"

#include <stdexcept>

namespace nandgang {

ConstBytes CheckedSubspan(ConstBytes bytes, std::size_t offset, std::size_t size) {
    if (offset > bytes.size() || size > bytes.size() - offset) {
        throw std::out_of_range("The page is too small for its check code.");
    }
    return bytes.subspan(offset, size);
}

}  // namespace nandgang
