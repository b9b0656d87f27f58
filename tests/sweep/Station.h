// One load of the module for an example's job, through which sets of devices pass. It fails the test when a chip is
// misused or host memory is not given back, whatever becomes of the devices.
#pragma once

#include "bad_block_sets.h"
#include "sim/Programmer.h"
#include "support/Contents.h"

namespace nandgang::test {

// The bad blocks of the device in each occupied socket.
using Gang = std::map<u32, BadBlocks>;

std::string Describe(const Gang& gang);

// "block 17, page 3"
std::string PlaceText(const sim::PageAddress& at);

struct GangResult {
    sim::Outcome outcome;
    sim::Chips chips;

    const sim::NandChip& Chip(u32 socket) const { return *chips.at(DutOfSocket(socket)); }
    // The verdict, with the error report if there was one.
    std::string Verdict(u32 socket) const;
};

class Station {
public:
    explicit Station(const sim::Job& job, u32 range_blocks = sim::HostScript{}.range_blocks);
    ~Station();

    // Fresh devices with these bad blocks, through the job's operations.
    GangResult Run(const Gang& gang);
    // The devices as an earlier run left them, through these operations; `gang` holds their sockets.
    GangResult Run(const Gang& gang, const sim::Chips& chips, const std::vector<sim::Operation>& operations);

    // Reads end before this block; by default after the job's selection.
    void SetReadLimit(std::optional<u32> blocks) { m_programmer.SetReadLimit(blocks); }
    // One past the last block selected for programming, as the job and the scheme's Initialize left the selection.
    u32 SelectionEnd();
    // What the last run's read brought back, cut to the size of the job's image; empty when it brought nothing.
    std::vector<u8> ReadImage();

private:
    sim::Job m_job;
    sim::ChipSpec m_chip;
    sim::Programmer m_programmer;
};

}  // namespace nandgang::test
