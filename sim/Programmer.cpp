/*
 * Drives one loaded algorithm through a job on simulated chips. The constructor brings board, host
 * and module together; RunDevices then takes the inserted chips from power-up through the id check
 * and the operations to power-down, and gathers an Outcome. The device steps reach the algorithm
 * through Attempt, which keeps a thrown ErrorReport in m_error instead of letting it out, so
 * power-down still follows a failed step. Programming, verifying and reading hand image data over
 * range by range.
 */
#include "sim/Programmer.h"

#include <stdexcept>
#include <utility>

namespace nandgang::sim {
namespace {

AlgorithmTypes::DEV_OP_E DeviceOpOf(Operation operation) {
    switch (operation) {
        case Operation::Erase: return AlgorithmTypes::ERASE;
        case Operation::BlankCheck: return AlgorithmTypes::BLANK_CHECK;
        case Operation::Program: return AlgorithmTypes::PROGRAM;
        case Operation::Verify: return AlgorithmTypes::VERIFY;
        case Operation::Read: break;
    }
    return AlgorithmTypes::READ;
}

}  // namespace

Chips FreshChips(const Job& job) {
    return FreshChips(job.sockets, ChipSpecFor(job.DeviceGeometry()));
}

Chips FreshChips(const std::vector<JobSocket>& sockets, const ChipSpec& model) {
    Chips chips;
    for (const JobSocket& socket : sockets) {
        auto& chip = chips.at(DutOfSocket(socket.number)) = std::make_shared<NandChip>(model);
        for (u32 block : socket.bad_blocks) chip->MarkFactoryBad(block);
    }
    return chips;
}

// The initialisers run in the order in which the header declares the members: m_job is filled
// first, so board and host must read m_job and not the moved-from parameter.
Programmer::Programmer(Job job, ProgrammerOptions options)
    : m_job(std::move(job)),
      m_read_limit(options.read_limit),
      m_board(options.fpga.value_or(m_job.engine ? kAcceleratedFpga : kStandardFpga), options.board),
      m_host(m_board.GetFpga(), m_job),
      m_os(std::move(options.debug)) {
    // The factory keeps `this` and points the algorithm at m_device, so the Programmer has to stay
    // in place while the module is loaded.
    if (!options.create && m_job.device) {
        m_device.emplace(*m_job.device);
        options.create = [this] { return m_device->CreateAlgorithm(); };
    }
    m_os.Load(std::move(options.create));
    m_algorithm = static_cast<FlashAlg64*>(m_os.Connect(m_host));
    if (m_algorithm == nullptr) throw std::runtime_error("the module could not create its algorithm");
}

Programmer::~Programmer() {
    Unload();
}

void Programmer::Unload() {
    // The exchange makes a second call do nothing, which the destructor needs after RunJob has
    // already unloaded. From here on m_algorithm is null, so no device step may follow.
    if (std::exchange(m_algorithm, nullptr) == nullptr) return;
    m_os.DestroyAlgorithm();
    m_os.Unload();
}

void Programmer::Insert(const Chips& chips, std::optional<u32> read_socket) {
    Fpga& fpga = m_board.GetFpga();
    for (u32 dut : kDuts) {
        if (chips[dut]) {
            fpga.Insert(dut, *chips[dut]);
        } else {
            fpga.Remove(dut);
        }
    }
    m_chips = chips;
    m_read_socket = read_socket;
    m_last_read_brought_back = false;
    // ReadDut looks at m_chips and m_read_socket, so both must be set before this.
    fpga.SetReadDut(ReadDut());
    m_host.NewDevices();
    m_unfinished.reset();
    // An error from a failed Initialize is kept: RunDevices then runs no operation for further
    // chips, and their outcome must still say why.
    if (m_initialized) m_error.reset();
}

u32 Programmer::ReadDut() const {
    if (m_read_socket) return DutOfSocket(*m_read_socket);
    std::vector<u32> listed = SocketNumbers(m_job.sockets);
    std::erase_if(listed, [this](u32 socket) { return !m_chips[DutOfSocket(socket)]; });
    if (!listed.empty()) return DutOfSocket(ReadSocketOf(listed));
    // Devices that the job does not list: the first occupied socket.
    const auto* const occupied = std::ranges::find_if(kDuts, [this](u32 dut) { return m_chips[dut] != nullptr; });
    return occupied != kDuts.end() ? *occupied : 0;
}

Outcome Programmer::RunJob() {
    Initialize();
    Outcome outcome = RunDevices();
    Unload();
    return outcome;
}

Outcome Programmer::RunDevices(const std::vector<Operation>& operations) {
    if (m_initialized && PowerUp() && m_host.IsAnySocketLeft() && IdCheck()) {
        for (Operation operation : operations) {
            // With no socket left the loop ends without setting m_unfinished; the sockets' own
            // failure reports then give the verdicts.
            if (!m_host.IsAnySocketLeft() || Run(operation) != ALG_PASS) break;
        }
    }
    PowerDown();
    return GetOutcome();
}

bool Programmer::Attempt(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const ErrorReport& report) {
        // The first report wins: after an error in PowerUp, another one from PowerDown does not
        // replace it. Exceptions of other types pass through.
        if (!m_error) m_error = report;
        return false;
    }
}

bool Programmer::Initialize() {
    m_initialized = Attempt([this] { m_algorithm->Initialize(); });
    return m_initialized;
}

bool Programmer::PowerUp() {
    m_verify_follows_read = false;
    return Attempt([this] { m_algorithm->PowerUp(); });
}

bool Programmer::IdCheck() {
    bool identified = false;
    Attempt([&] { identified = m_algorithm->IDCheck(); });
    if (!identified) m_unfinished = AlgorithmTypes::ID_CHECK;
    return identified;
}

void Programmer::PowerDown() {
    Attempt([this] { m_algorithm->PowerDown(); });
}

ALG_RESULT_E Programmer::Run(Operation operation) {
    // ALG_FAIL stands when Dispatch throws before it can assign a result. The host operation and
    // single-socket mode are put back afterwards in either case, as ForEachRange and ReadImage
    // leave them set.
    ALG_RESULT_E result = ALG_FAIL;
    Attempt([&] { result = Dispatch(operation); });
    m_host.SetCurrentOp(HOST_OP_NONE);
    m_board.GetFpga().SetSingleSocketMode(false);
    if (result != ALG_PASS) m_unfinished = DeviceOpOf(operation);
    return result;
}

ALG_RESULT_E Programmer::Dispatch(Operation operation) {
    switch (operation) {
        case Operation::Erase: return m_algorithm->Erase();
        case Operation::BlankCheck: return m_algorithm->BlankCheck();
        case Operation::Program:
            // Read, then Verify runs as HOST_OP_VERIFY_AFTER_READ; Read, Program, Verify runs as
            // HOST_OP_VERIFY, because of this reset.
            m_verify_follows_read = false;
            return ForEachRange(HOST_OP_PROGRAM, &AlgImagePaging::Program);
        case Operation::Verify:
            return ForEachRange(m_verify_follows_read ? HOST_OP_VERIFY_AFTER_READ : HOST_OP_VERIFY,
                                &AlgImagePaging::Verify);
        case Operation::Read: break;
    }
    return ReadImage();
}

ALG_RESULT_E Programmer::ForEachRange(HOST_OP_E op, RangeOperation operation) {
    m_host.SetCurrentOp(op);
    ALG_RESULT_E result = ALG_PASS;
    for (u32 block = 0; block < m_job.DeviceGeometry().blocks && result == ALG_PASS;) {
        ImagePageInfo range = m_host.OfferRange(block);
        // The step is taken before the algorithm gets the range by reference, so nothing it
        // changes there can move the loop.
        block += range.num_blocks;
        result = (m_algorithm->*operation)(range);
    }
    return result;
}

// The image is built apart and starts out blank, so that nothing of the job's own image can pass for read data.
ALG_RESULT_E Programmer::ReadImage() {
    const u32 read_dut = ReadDut();
    const auto is_readable = [&] { return m_chips[read_dut] && !m_host.FailureOf(read_dut); };
    m_last_read_brought_back = false;
    m_host.SetCurrentOp(HOST_OP_READ);
    m_board.GetFpga().SetSingleSocketMode(true);

    const Geometry geometry = m_job.DeviceGeometry();
    const u32 end = std::min(geometry.blocks, m_read_limit.value_or(geometry.blocks));
    Image image({}, geometry);
    ImageWindow window;
    for (u32 block = 0; block < end && is_readable();) {
        // The last range is cut to what is left: with an end of 10 and ranges of 4 the algorithm
        // is given 4, 4 and 2 blocks.
        const ImagePageInfo range = window.MoveTo(geometry, block, std::min(m_host.Script().range_blocks, end - block));
        window.Fill(image);
        ImagePageInfo lent = range;
        if (const ALG_RESULT_E result = m_algorithm->Read(lent); result != ALG_PASS) return result;
        for (const u8* bytes = range.image_p; bytes < range.image_last_p; bytes += geometry.BlockBytes()) {
            image.StoreBlock(block++, {bytes, geometry.BlockBytes()});
        }
    }
    // The other sockets go on when the one that is read has failed.
    if (!is_readable()) return ALG_PASS;
    // Only a read that came through gets here; after a failure the host keeps the image it had.
    m_host.GetImage().TakeContentsOf(std::move(image));
    m_has_read_image = m_last_read_brought_back = m_verify_follows_read = true;
    return ALG_PASS;
}

Outcome Programmer::GetOutcome() const {
    Outcome outcome{.error = m_error, .unfinished = m_unfinished};
    for (u32 dut : kDuts) {
        if (m_chips[dut]) outcome.sockets[SocketOfDut(dut)] = m_host.FailureOf(dut);
    }
    return outcome;
}

}  // namespace nandgang::sim
