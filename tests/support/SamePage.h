// A matcher for pages and other runs of bytes: on a mismatch it names the first byte that differs, and shows a
// hex window around it on both sides, where GoogleTest's own print shows the first 32 bytes, which tend to agree.
//
//     EXPECT_THAT(rig.Page(4, 0, 63), SamePage(rig.ImagePage(0, 63)));
#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/bytes.h"

namespace nandgang::test {

// Empty when the two are equal; else what differs, in a few lines.
std::string PageDifference(ConstBytes actual, ConstBytes expected);

class SamePageMatcher {
public:
    explicit SamePageMatcher(std::vector<u8> expected) : m_expected(std::move(expected)) {}

    template <typename Bytes>
    bool MatchAndExplain(const Bytes& actual, testing::MatchResultListener* listener) const {
        const std::string difference = PageDifference(ConstBytes(actual), m_expected);
        *listener << difference;
        return difference.empty();
    }
    void DescribeTo(std::ostream* out) const { *out << "holds the " << m_expected.size() << " bytes expected"; }
    void DescribeNegationTo(std::ostream* out) const { *out << "differs from the " << m_expected.size() << " bytes"; }

private:
    std::vector<u8> m_expected;
};

template <typename Bytes>
testing::PolymorphicMatcher<SamePageMatcher> SamePage(const Bytes& expected) {
    const ConstBytes bytes(expected);
    return testing::MakePolymorphicMatcher(SamePageMatcher({bytes.begin(), bytes.end()}));
}

}  // namespace nandgang::test
