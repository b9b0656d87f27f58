// Schemes whose own pages put a code byte where the algorithm looks for the mark of small pages, on the device of
// their example but for the page geometry.
#include <algorithm>

#include "cli/job_file.h"
#include "support/SchemeRig.h"
#include "support/examples.h"

namespace nandgang::test {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

constexpr char kMarkCheck[] = "Check BB Marker In DataFile";

constexpr Geometry kNarrow512{2048, 32, 512, 16, 8, 40};
// Where the algorithm looks for the mark of an 8-bit page of 512 bytes.
constexpr u32 kNarrowMarkByte = 5;
constexpr Geometry kWide1024{2048, 32, 1024, 32, 16, 40};
constexpr Geometry kWide512{2048, 32, 512, 16, 16, 40};

struct MarkCase {
    u32 id;
    Geometry device;
    const char* geometry_text;
    std::vector<Setting> settings{};
    bool byte_swap = false;
};

// The scheme's example on the case's device.
sim::Job JobFor(const MarkCase& each, u32 mark_check) {
    const std::vector<Example> examples = SchemeExamples();
    const auto example = std::ranges::find(examples, each.id, &Example::id);
    EXPECT_NE(example, examples.end());
    sim::Job job = cli::ReadJobFile(example->path);
    job.device = each.device;
    job.byte_swap = each.byte_swap;
    for (const Setting& setting : each.settings) job.settings[setting.name] = setting.value;
    job.settings[kMarkCheck] = mark_check;
    return job;
}

bool EndsInError553(const MarkCase& each, u32 mark_check) {
    return SchemeRig(JobFor(each, mark_check)).EndsInError(553);
}

// Where the scheme's own pages have a byte other than 0xFF on the mark, whatever the data.
constexpr char kNarrow[] = "On 8-bit pages of 512 bytes";
constexpr char kWideWords[] = "On 16-bit pages of 512 words";

std::vector<MarkCase> CoveringCases() {
    return {
        {scheme::BBMgr_MixedStyleMPF, kNarrow512, kNarrow},
        {scheme::BBMgr_GBBM2_UPCB, kWide1024, kWideWords},
        {scheme::BBMgr_GBBM2_DWSwap, kWide1024, kWideWords},
        {scheme::BBMgr_XSR131_partitions, WithBlocks(kWide1024, 8192), kWideWords},
        {scheme::BBMgr_GBBM2_PIA_ES, kWide1024, kWideWords},
        {scheme::BBMgr_GBBM2_PIA_ES, kWide1024, kWideWords, {}, true},
        {scheme::BBMgr_MTK, kWide1024, kWideWords},
        {scheme::BBMgr_MTK_FDM45, kWide1024, kWideWords, {{"Version", 1}}},
        {scheme::BBMgr_MTK_WCT_V306, kWide1024, kWideWords},
    };
}

std::string Describe(const MarkCase& each) {
    return testing::PrintToString(each.id) + " on " + std::to_string(each.device.main_bytes) + "/" +
           std::to_string(each.device.bus_bits) + (each.byte_swap ? " swapped" : "");
}

TEST(MarkCheck, RefusesAJobThatProgramsOrVerifiesBeforeAnythingIsWrittenWhereTheSchemeCoversTheMark) {
    const std::vector<Operation> writing_jobs[] = {
        {Operation::Erase, Operation::BlankCheck, Operation::Program, Operation::Verify},
        {Operation::Verify},
    };
    for (const MarkCase& each : CoveringCases()) {
        for (const std::vector<Operation>& operations : writing_jobs) {
            SCOPED_TRACE(Describe(each) + ", " + testing::PrintToString(operations.size()) + " operations");
            SchemeRig refused(JobFor(each, 1));
            refused.EditJob().operations = operations;
            EXPECT_TRUE(refused.EndsInError(553, kMarkCheck));
            EXPECT_THAT(refused.ErrorText(), HasSubstr(each.geometry_text));
            for (const sim::JobSocket& socket : refused.EditJob().sockets) {
                EXPECT_THAT(refused.WrittenBlocks(socket.number), IsEmpty());
            }
        }
        EXPECT_FALSE(EndsInError553(each, 0)) << Describe(each);
    }
}

// Their pages are not written then, and the marks of the image mean nothing to such a job.
TEST(MarkCheck, LetsJobsThatNeitherProgramNorVerifyRunWhereTheSchemeCoversTheMark) {
    const std::vector<Operation> other_jobs[] = {{Operation::Erase}, {Operation::Erase, Operation::BlankCheck}};
    for (const MarkCase& each : CoveringCases()) {
        SCOPED_TRACE(Describe(each));
        sim::Job job = JobFor(each, 1);
        for (sim::JobSocket& socket : job.sockets) socket.bad_blocks.clear();
        SchemeRig rig(job);
        for (const std::vector<Operation>& operations : other_jobs) {
            EXPECT_TRUE(rig.Run(operations)) << operations.size() << " operations";
            EXPECT_EQ(rig.ErrorCode(), 0U);
        }
        const u32 first = rig.EditJob().sockets.front().number;
        EXPECT_TRUE(rig.ReadBack(first, 8));
        EXPECT_EQ(rig.ErrorCode(), 0U);
    }
}

// Where the byte on the mark depends on the data, a table page whose byte comes out as 0xFF goes on the chip as
// it is, and one that would mark its block ends the job at that page.
TEST(MarkCheck, LeavesCodesThatDependOnTheDataToTheImageCheck) {
    struct DataCase {
        MarkCase scheme;
        std::vector<std::vector<u32>> bad_blocks;
        bool passes;
    };
    const DataCase cases[] = {
        {{scheme::BBMgr_Format_Table, kNarrow512, ""}, {{}, {1548}}, true},
        {{scheme::BBMgr_Format_Table, kNarrow512, ""}, {{2, 5}, {3, 1978}}, false},
        {{scheme::BBMgr_SAM_GBBM_DWSwap, kNarrow512, ""}, {{2, 5, 2003}, {6, 2000}}, false},
        {{scheme::BBMgr_STM_XSR, kNarrow512, ""}, {{5, 13, 17, 2000, 2047}}, false},
        {{scheme::BBMgr_Skip_LinuxFS, WithBlocks(kWide1024, 4096), ""}, {{56, 200}, {5, 57, 58}}, false},
    };
    for (const DataCase& each : cases) {
        SCOPED_TRACE(Describe(each.scheme) + " with " + testing::PrintToString(each.bad_blocks));
        sim::Job job = JobFor(each.scheme, 1);
        for (std::size_t at = 0; at < job.sockets.size(); ++at) {
            job.sockets[at].bad_blocks = at < each.bad_blocks.size() ? each.bad_blocks[at] : std::vector<u32>{};
        }
        SchemeRig rig(job);
        if (each.passes) {
            EXPECT_TRUE(rig.Run());
            for (const sim::JobSocket& socket : job.sockets) {
                EXPECT_EQ(rig.BlockAt(socket.number, 0), kOther);
                for (u32 page : {0, 1}) EXPECT_EQ(rig.Spare(socket.number, 0, page)[kNarrowMarkByte], kErasedByte);
            }
        } else {
            EXPECT_TRUE(rig.EndsInError(553));
            EXPECT_TRUE(rig.Logged("Datafile has invalid bad block mark"));
        }
    }
}

// The same schemes where nothing of theirs lies on the mark, and the MTK formats without head pages in the way.
TEST(MarkCheck, LeavesJobsAloneWhereNoCodeCoversTheMark) {
    const MarkCase cases[] = {
        {scheme::BBMgr_SAM_GBBM_DWSwap, kWide1024, ""},
        {scheme::BBMgr_Format_Table, kWide512, ""},
        {scheme::BBMgr_Skip_LinuxFS, kNarrow512, ""},
        {scheme::BBMgr_GBBM2_UPCB, kNarrow512, ""},
        {scheme::BBMgr_GBBM2_DWSwap, kNarrow512, ""},
        {scheme::BBMgr_GBBM2_PIA_ES, kNarrow512, ""},
        {scheme::BBMgr_MTK, kNarrow512, ""},
        {scheme::BBMgr_MTK_FDM45, kWide1024, ""},
        {scheme::BBMgr_MTK_WCT_V306, kWide1024, "", {{"ECC Version", 2}}},
        {scheme::BBMgr_GBBM2, kWide1024, ""},
        {scheme::BBMgr_GBBM2_PIA, kWide1024, ""},
    };
    for (const MarkCase& each : cases) {
        SCOPED_TRACE(testing::Message() << each.id << " on " << each.device.main_bytes << "/" << each.device.bus_bits);
        EXPECT_FALSE(EndsInError553(each, 1));
    }
}

}  // namespace
}  // namespace nandgang::test
