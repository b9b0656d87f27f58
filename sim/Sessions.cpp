/*
 * Cuts the operations into sessions after each read that a program follows with no other read
 * between, then walks the pieces and gives each its sockets. `left` shrinks by the master after
 * each copying session, so later sessions can no longer write it.
 */
#include "sim/Sessions.h"

#include <algorithm>

namespace nandgang::sim {
namespace {

// The operations of each session. Of the reads before a program, the last makes the copy: every read of a session
// takes the same socket.
std::vector<std::vector<Operation>> OperationsOfSessions(const std::vector<Operation>& operations) {
    std::vector<std::vector<Operation>> sessions(1);
    for (auto at = operations.begin(); at != operations.end(); ++at) {
        sessions.back().push_back(*at);
        const auto next = std::find_if(at + 1, operations.end(), [](Operation operation) {
            return operation == Operation::Read || operation == Operation::Program;
        });
        // Read, Verify, Read, Program, Verify becomes {Read, Verify, Read} and {Program, Verify}:
        // the first read is followed by another read and does not cut.
        if (*at == Operation::Read && next != operations.end() && *next == Operation::Program) sessions.emplace_back();
    }
    return sessions;
}

std::string NoSocketForTheCopy(u32 master) {
    return "a copy needs a socket other than socket " + std::to_string(master) +
           ", which its read takes; reprogramming a chip from its own read takes two jobs: a read, then a job whose "
           "image is the read file";
}

}  // namespace

SessionPlan PlanSessions(const std::vector<Operation>& operations, const std::vector<u32>& sockets) {
    if (sockets.empty()) return {.refusal = "at least one socket is needed"};
    const std::vector<std::vector<Operation>> cut = OperationsOfSessions(operations);
    SessionPlan plan;
    std::vector<u32> left = sockets;
    for (std::size_t at = 0; at < cut.size(); ++at) {
        PlannedSession& session = plan.sessions.emplace_back(PlannedSession{.operations = cut[at], .sockets = left});
        session.copies = at + 1 < cut.size();
        if (!session.copies) break;
        const bool reads_alone =
            std::ranges::all_of(session.operations, [](Operation o) { return o == Operation::Read; });
        const u32 master = ReadSocketOf(left);
        // With sockets {4, 3} and 4 as the master, a session of reads alone takes {4} and the next
        // one {3}.
        if (reads_alone) session.sockets = {master};
        std::erase(left, master);
        // This returns a fresh plan, so a refusal carries none of the sessions planned so far.
        if (left.empty()) return {.refusal = NoSocketForTheCopy(master)};
    }
    return plan;
}

SessionPlan PlanSessions(const Job& job) {
    return PlanSessions(job.operations, SocketNumbers(job.sockets));
}

}  // namespace nandgang::sim
