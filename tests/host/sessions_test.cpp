// How the host cuts a job into sessions of the module, and which sockets each one takes.
#include <gmock/gmock.h>

#include "sim/Sessions.h"

namespace nandgang::test {
namespace {

using sim::Operation;
constexpr Operation R = Operation::Read;
constexpr Operation E = Operation::Erase;
constexpr Operation B = Operation::BlankCheck;
constexpr Operation P = Operation::Program;
constexpr Operation V = Operation::Verify;

struct Planned {
    std::vector<Operation> operations;
    std::vector<u32> sockets;
    bool copies;

    bool operator==(const Planned&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Planned& session) {
    out << "{";
    for (const Operation operation : session.operations) out << static_cast<int>(operation) << " ";
    out << "on";
    for (const u32 socket : session.sockets) out << " " << socket;
    return out << (session.copies ? ", copies}" : "}");
}

TEST(SessionPlan, CutsTheJobOnlyAtTheLastReadBeforeAProgram) {
    struct Case {
        std::string name;
        std::vector<Operation> operations;
        std::vector<u32> sockets;
        std::vector<Planned> sessions;
    };
    const Case cases[] = {
        {"read alone", {R}, {4, 3}, {{{R}, {4, 3}, false}}},
        {"read and verify", {R, V}, {4, 3}, {{{R, V}, {4, 3}, false}}},
        {"read and blank check", {R, B}, {4, 3}, {{{R, B}, {4, 3}, false}}},
        {"no read", {E, B, P, V}, {2, 1}, {{{E, B, P, V}, {2, 1}, false}}},
        {"no operation", {}, {1}, {{{}, {1}, false}}},
        {"read then program", {R, E, P, V}, {4, 3, 2}, {{{R}, {4}, true}, {{E, P, V}, {3, 2}, false}}},
        {"two reads before a program", {R, R, E, P, V}, {4, 3}, {{{R, R}, {4}, true}, {{E, P, V}, {3}, false}}},
        // The erase writes every socket, the master too, in the session of the read.
        {"operations before the read", {E, R, P, V}, {4, 3}, {{{E, R}, {4, 3}, true}, {{P, V}, {3}, false}}},
        // A later read takes the first copy, and no program follows it.
        {"a read after the program", {R, E, P, V, R}, {1, 2, 3}, {{{R}, {1}, true}, {{E, P, V, R}, {2, 3}, false}}},
        // The first copy is the master of the second.
        {"chained copies", {R, P, R, P}, {4, 3, 2}, {{{R}, {4}, true}, {{P, R}, {3, 2}, true}, {{P}, {2}, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const sim::SessionPlan plan = sim::PlanSessions(c.operations, c.sockets);
        EXPECT_EQ(plan.refusal, "");
        std::vector<Planned> sessions;
        for (const sim::PlannedSession& session : plan.sessions) {
            sessions.push_back({session.operations, session.sockets, session.copies});
        }
        EXPECT_EQ(sessions, c.sessions);
    }
}

// A copy that no socket is left to take would write the master from its own read, or skip what the job asks.
TEST(SessionPlan, RefusesACopyWithNoSocketBesidesItsMaster) {
    const struct {
        std::vector<Operation> operations;
        std::vector<u32> sockets;
        u32 master;
    } cases[] = {
        {{R, E, P, V}, {1}, 1},
        {{R, R, P}, {3}, 3},
        {{E, R, P}, {2}, 2},
        {{R, P, R, P}, {4, 3}, 3},
    };
    for (const auto& [operations, sockets, master] : cases) {
        SCOPED_TRACE(master);
        const sim::SessionPlan plan = sim::PlanSessions(operations, sockets);
        EXPECT_THAT(plan.sessions, testing::IsEmpty());
        EXPECT_EQ(plan.refusal, "a copy needs a socket other than socket " + std::to_string(master) +
                                    ", which its read takes; reprogramming a chip from its own read takes two jobs: "
                                    "a read, then a job whose image is the read file");
    }
}

}  // namespace
}  // namespace nandgang::test
