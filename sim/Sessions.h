// The plan of a job's sessions of the module: which operations each one runs, on which sockets, and where a copy
// starts. Most jobs are one session. A read that a program follows makes copies of the socket that it reads, the
// master: the session ends after the last read before the program, and the operations after it run on the other
// sockets as a new session, with what was read as the image. So every scheme meets at Initialize and power-up the
// image that it writes, and never writes the master from its own read.
//
// The plan is worked out from the job's operations and sockets alone; while it runs, a socket that has failed sits out
// the sessions after (JobRun).
#pragma once

#include <string>

#include "sim/Job.h"

namespace nandgang::sim {

struct PlannedSession {
    std::vector<Operation> operations;
    std::vector<u32> sockets;  // in the job's order
    // The session ends in the read of a copy: what it brings back is the image of the next session, which takes every
    // socket of this one but the master, and the master sits out the rest of the job.
    bool copies = false;

    // The socket that every read of the session takes: the master, where the session copies.
    u32 ReadSocket() const { return ReadSocketOf(sockets); }
};

struct SessionPlan {
    std::vector<PlannedSession> sessions;  // none where the job is refused
    std::string refusal;                   // why the job cannot run, or empty
};

// A session that copies with nothing but reads takes only the master, so that the copies meet the scheme only with
// the image that they are given; any other takes every socket that is left. A copy with no socket left to take it is
// refused: the master would be written from its own read.
SessionPlan PlanSessions(const std::vector<Operation>& operations, const std::vector<u32>& sockets);
SessionPlan PlanSessions(const Job& job);

}  // namespace nandgang::sim
