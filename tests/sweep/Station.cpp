/*
 * Loads the module once for a job and passes gangs of simulated chips through it. Each run inserts
 * chips, performs the operations and then checks every socket of the gang for misuse, while the
 * destructor checks that memory came back. Failures are reported as test expectations, so a run
 * still returns its result.
 */
#include "Station.h"

#include "exemptions.h"
#include "frame/LM_Phapi.h"

namespace nandgang::test {

std::string Describe(const Gang& gang) {
    std::string text = "bad blocks:";
    for (const auto& [socket, blocks] : gang) text += "  socket " + std::to_string(socket) + " " + Describe(blocks);
    return text;
}

std::string PlaceText(const sim::PageAddress& at) {
    return "block " + std::to_string(at.block) + ", page " + std::to_string(at.page);
}

std::string GangResult::Verdict(u32 socket) const {
    return outcome.Verdict(socket) + (outcome.error ? ", " + sim::Describe(*outcome.error) : "");
}

Station::Station(const sim::Job& job, u32 range_blocks)
    : m_job(job), m_chip(sim::ChipSpecFor(job.DeviceGeometry())), m_programmer(job) {
    // The host script and the read limit are in place before Initialize runs the module.
    m_programmer.GetHost().Script().range_blocks = range_blocks;
    m_programmer.SetReadLimit(ReadLimitFor(job));
    m_programmer.Initialize();
}

Station::~Station() {
    // Unloading comes first, since the checks below count what is still held after it.
    m_programmer.Unload();
    EXPECT_EQ(m_programmer.GetHost().Memory().OutstandingBytes(), 0U) << "host memory was not given back";
    EXPECT_EQ(pPSCurPtrNum, 0U) << "blocks of the module buffer were not given back";
}

GangResult Station::Run(const Gang& gang) {
    std::vector<sim::JobSocket> sockets;
    for (const auto& [socket, blocks] : gang) sockets.push_back({socket, {blocks.begin(), blocks.end()}});
    return Run(gang, sim::FreshChips(sockets, m_chip), m_job.operations);
}

// `gang` only selects the sockets to check and words the message; the bad blocks themselves come
// with `chips`.
GangResult Station::Run(const Gang& gang, const sim::Chips& chips, const std::vector<sim::Operation>& operations) {
    m_programmer.Insert(chips);
    GangResult result{m_programmer.RunDevices(operations), chips};
    for (const auto& [socket, blocks] : gang) {
        const std::vector<std::string> misuse = UnexcusedMisuse(m_job, result.Chip(socket));
        // The message is evaluated only on failure, so front() is not reached with an empty list.
        EXPECT_TRUE(misuse.empty()) << "socket " << socket << " was misused: " << misuse.front() << "\n"
                                    << Describe(gang);
    }
    return result;
}

u32 Station::SelectionEnd() {
    // Searches down from the device's end, so gaps in the selection don't matter; 0 means that
    // nothing is selected.
    u32 end = m_chip.geometry.blocks;
    while (end > 0 && !m_programmer.GetHost().SectorFlagGet(PROGRAM_LIST, end - 1)) --end;
    return end;
}

std::vector<u8> Station::ReadImage() {
    if (!m_programmer.HasReadImage()) return {};
    const sim::Image& image = m_programmer.GetHost().GetImage();
    std::vector<u8> bytes(image.Size());
    image.Copy(0, bytes);
    return bytes;
}

}  // namespace nandgang::test
