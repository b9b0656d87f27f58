// What the frame needs around it: the OS, a board and a host, with no device in any socket.
#pragma once

#include <gmock/gmock.h>

#include <string>

#include "frame/FlashAlg64.h"
#include "frame/LM_Phapi.h"
#include "platform/os.h"
#include "sim/Board.h"
#include "sim/Host.h"
#include "sim/Os.h"

namespace nandgang::test {

struct FrameRig {
    explicit FrameRig(sim::BoardType type = sim::BoardType::FpgaOnChipSelect3) : board({}, type) {
        LM_Phapi::StartAfresh();
    }

    // The debug text since the last call.
    std::string TakeDebug() { return std::exchange(debug, {}); }

    sim::Board board;
    sim::Host host{board.GetFpga(), sim::Job{}};
    DEVPARMS parms{.NumSectors = 2, .Supply1Level = 330, .Supply2Level = 800, .Supply3Level = 300};
    std::string debug;
    sim::Os system{[this](std::string_view text) { debug += text; }};
};

class FrameTest : public testing::Test, protected FrameRig {};

// "CODE SOURCE: TEXT" of the error report that ends the action, or "none".
template <typename Action>
std::string ReportOf(Action action) {
    try {
        action();
    } catch (const sim::ErrorReport& report) {
        return std::to_string(report.code) + " " + report.source + ": " + report.text;
    }
    return "none";
}

// An algorithm that provides nothing, and says when it is destroyed.
class BareAlgorithm : public FlashAlg64 {
public:
    BareAlgorithm(DEVPARMS* parms, ALGO_TYPE_E kind, u32 flags = 0) : FlashAlg64(parms, nullptr, nullptr, kind) {
        m_AlgoType |= flags;
    }
    ~BareAlgorithm() override { os::dbgprintf("destroyed\n"); }

    u32 AlgoTypeGet() override { return m_AlgoType & kAlgoKindMask; }
};

}  // namespace nandgang::test
