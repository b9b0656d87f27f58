// The main of every test program. Before each test it seeds the junk that the simulated chips leave after a failed
// operation, from the test's full name: each test sees junk of its own, and the same junk on every run and build.
#include <gmock/gmock.h>

#include "sim/NandChip.h"

namespace {

using nandgang::u64;
using nandgang::u8;

u64 Fnv1a(std::string_view text) {
    u64 hash = 0xCBF29CE484222325;
    for (const char c : text) hash = (hash ^ static_cast<u8>(c)) * 0x100000001B3;
    return hash;
}

class SeedsJunkPerTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& test) override {
        nandgang::sim::SeedJunk(Fnv1a(std::string(test.test_suite_name()) + "." + test.name()));
    }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new SeedsJunkPerTest);  // owned by GoogleTest
    return RUN_ALL_TESTS();
}
