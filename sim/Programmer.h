// The whole simulated programmer, with the module loaded into it for one job. There is one at a time.
//
//     Programmer programmer(job);
//     programmer.Insert(FreshChips(job));
//     const Outcome outcome = programmer.RunJob();
//
// RunJob is Initialize, RunDevices and Unload; Insert and RunDevices may be repeated for further sets of devices.
// RunDevices in turn is PowerUp, IdCheck, Run for each operation, and PowerDown.
#pragma once

#include "frame/FlashAlg64.h"
#include "sim/Board.h"
#include "sim/Host.h"
#include "sim/Os.h"
#include "sim/Outcome.h"
#include "sim/SimulatedDevice.h"

namespace nandgang::sim {

// By DUT; null leaves the socket empty.
using Chips = PerDut<std::shared_ptr<NandChip>>;

// A new chip with its bad blocks for each of the job's sockets.
Chips FreshChips(const Job& job);
Chips FreshChips(const std::vector<JobSocket>& sockets, const ChipSpec& model);

struct ProgrammerOptions {
    Os::DebugSink debug;
    Os::AlgorithmFactory create;    // in place of the job's device; the job's geometry still shapes the image
    std::optional<FpgaModel> fpga;  // in place of the one that the job asks for
    BoardType board = BoardType::FpgaOnChipSelect3;
    std::optional<u32> read_limit;  // as SetReadLimit
};

class Programmer {
public:
    // Loads the module and does the hand-shake.
    explicit Programmer(Job job, ProgrammerOptions options = {});
    ~Programmer();
    Programmer(const Programmer&) = delete;
    Programmer& operator=(const Programmer&) = delete;

    // Forgets what became of the devices before. A read takes the first of the job's sockets that is occupied, or
    // `read_socket` where it is given (JobRun gives the socket that its plan says), and reads nothing where that
    // socket holds no device.
    void Insert(const Chips& chips, std::optional<u32> read_socket = std::nullopt);

    Outcome RunJob();
    Outcome RunDevices() { return RunDevices(m_job.operations); }
    Outcome RunDevices(const std::vector<Operation>& operations);

    // The single steps. An error report is kept for the outcome, and makes the answer false or ALG_FAIL.
    bool Initialize();
    bool PowerUp();
    bool IdCheck();
    ALG_RESULT_E Run(Operation operation);
    void PowerDown();

    // Has the algorithm destroyed and ends the module. The host and the chips can still be looked at.
    void Unload();

    Outcome GetOutcome() const;
    Host& GetHost() { return m_host; }
    const Host& GetHost() const { return m_host; }
    Board& GetBoard() { return m_board; }
    Os& GetOs() { return m_os; }
    FlashAlg64& Algorithm() { return *m_algorithm; }
    NandChip& Chip(u32 socket) { return *m_chips.at(DutOfSocket(socket)); }
    const Chips& GetChips() const { return m_chips; }

    // The host's image is what a read has brought back from a socket that did not fail in it.
    bool HasReadImage() const { return m_has_read_image; }
    // The last read of these devices brought the contents of its socket back: it did not fail, nor did its socket.
    bool LastReadBroughtBack() const { return m_last_read_brought_back; }

    // Reads end before this block, which spares a test the rest of the device.
    void SetReadLimit(std::optional<u32> blocks) { m_read_limit = blocks; }

private:
    using RangeOperation = ALG_RESULT_E (AlgImagePaging::*)(ImagePageInfo&);

    bool Attempt(const std::function<void()>& step);
    ALG_RESULT_E Dispatch(Operation operation);
    ALG_RESULT_E ForEachRange(HOST_OP_E op, RangeOperation operation);
    ALG_RESULT_E ReadImage();
    u32 ReadDut() const;

    Job m_job;
    std::optional<u32> m_read_limit;
    std::optional<SimulatedDevice> m_device;
    Chips m_chips;
    std::optional<u32> m_read_socket;
    Board m_board;
    Host m_host;
    Os m_os;
    FlashAlg64* m_algorithm = nullptr;

    bool m_initialized = false;
    bool m_has_read_image = false;
    bool m_last_read_brought_back = false;
    bool m_verify_follows_read = false;
    std::optional<ErrorReport> m_error;
    std::optional<AlgorithmTypes::DEV_OP_E> m_unfinished;
};

}  // namespace nandgang::sim
