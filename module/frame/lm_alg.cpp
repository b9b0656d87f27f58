/*
 * Runs the algorithm process as a signal server. LmAlgInit makes the object, HandOver trades it
 * for the host's interface, and an endless loop then answers destroy requests. A Request owns its
 * signal for one scope, so that a reply can still look up the sender.
 */
#include "frame/lm_alg.h"

#include <utility>

namespace nandgang {
namespace {

// A received signal, freed when it has been served.
class Request {
public:
    explicit Request(const os::SIGSELECT* selection) : m_signal(os::receive(selection)) {}
    ~Request() { os::free_buf(&m_signal); }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    const os::SIGNAL& Signal() const { return *m_signal; }
    void Answer(os::SIGNAL* reply) { os::send(&reply, os::sender(&m_signal)); }

private:
    os::SIGNAL* m_signal;
};

void HandOver(QXAlgorithm& algorithm) {
    constexpr os::SIGSELECT kSelection[] = {1, kHandOverSignal};
    Request request(kSelection);
    os::dbgprintf("LmAlgInit():  Received ptr to ProgAPI\n");
    // The interface is set before the reply goes out, so the host receives an algorithm that is
    // ready for Initialize.
    algorithm.ProgApiPtrSet(static_cast<const HostInterfaceSignal&>(request.Signal()).api);

    auto* reply = static_cast<AlgorithmSignal*>(os::alloc(sizeof(AlgorithmSignal), kHandOverSignal));
    reply->algorithm = &algorithm;
    request.Answer(reply);
    os::dbgprintf("LmAlgInit():  Sent ptr to QXAlgorithm.\n");
}

}  // namespace

void LmAlgInit(QXAlgorithm* (*create)()) {
    QXAlgorithm* algorithm = create();
    if (algorithm != nullptr) {
        HandOver(*algorithm);
    } else {
        os::dbgprintf("LmAlgInit():  Unable to create algorithm.\n");
    }

    for (;;) {
        Request request(os::kAnySignal);
        if (request.Signal().number == kDestroySignal) {
            // The exchange leaves null behind, so a repeated destroy request deletes nothing and
            // is still answered.
            QXAlgorithm::AlgorithmDestruct(std::exchange(algorithm, nullptr));
            request.Answer(os::alloc(sizeof(os::SIGNAL), kDestroySignal));
        } else {
            os::dbgprintf("LmAlgInit(): Received unknown signal\n");
        }
    }
}

}  // namespace nandgang
