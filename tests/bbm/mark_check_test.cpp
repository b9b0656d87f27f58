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

// Only a mark that the algorithm really reads refuses the job: moved to spare word 2, which the control pages of
// 28 leave erased, the mark is the image check's alone, and the job writes the chips as it does with the check off.
TEST(MarkCheck, RefusesOnlyWhereTheMarkInUseIsCovered) {
    const MarkCase upcb{scheme::BBMgr_GBBM2_UPCB, kWide1024, kWideWords, {{"BB: mark position", 2}}};
    sim::Job job = JobFor(upcb, 1);
    job.sockets.resize(1);
    job.sockets.front().bad_blocks = {2, 5};
    const u32 socket = job.sockets.front().number;
    SchemeRig rig(job);
    ASSERT_TRUE(rig.Run());
    u32 control_pages = 0;
    for (u32 block = 2000; block < 2048; ++block) {
        const ByteVector spare = rig.Spare(socket, block, 0);
        EXPECT_EQ(spare[4], kErasedByte) << block;
        EXPECT_EQ(spare[5], kErasedByte) << block;
        if (spare[0] != kErasedByte || spare[1] != kErasedByte) ++control_pages;
    }
    EXPECT_GE(control_pages, 2U);
    EXPECT_THAT(rig.Layout(socket, 0, 7), ElementsAre(0, 1, kBad, 3, 4, kBad, 6, 7));

    rig.EditJob().operations = {Operation::Verify};
    EXPECT_TRUE(rig.Run());
    EXPECT_TRUE(rig.Logged("Skt4 bad blocks= < 2> 2, 5,"));
}

// The same schemes with the mark moved, or read through a mask: a job is refused only where each of the scheme's
// pages has a bit that is never 1 in what the algorithm reads. Where it reads bytes that the scheme leaves erased, the
// job runs to its end without an error report; where a code decides, the image check has the say.
TEST(MarkCheck, JudgesTheSchemesPagesByTheMarkInUse) {
    enum class Verdict { Refused, Runs, LeftToImageCheck };
    constexpr char kPosition[] = "BB: mark position";
    constexpr char kMask[] = "BB: mark mask";
    constexpr u32 kHighByteOnly = 0x00FF;  // compares the first byte of each word in the page buffer
    constexpr u32 kLowByteOnly = 0xFF00;   // and this the second
    struct Case {
        MarkCase scheme;
        Verdict verdict;
    };
    const auto at = [](u32 id, Geometry device, std::vector<Setting> settings, bool byte_swap = false) {
        return MarkCase{id, device, "", std::move(settings), byte_swap};
    };
    const Geometry xsr = WithBlocks(kWide1024, 8192);
    const Case cases[] = {
        // Control sector words: 0 page address, 1 its high byte and FE, 2 erased, 3 code, 4 code and 00, 5 00.
        {at(scheme::BBMgr_GBBM2_UPCB, kWide1024, {{kPosition, 1}}), Verdict::Refused},
        // 2048 blocks of 32 pages: bits 16-23 of every page address are 0, and so is the high byte of word 1.
        {at(scheme::BBMgr_GBBM2_UPCB, kWide1024, {{kPosition, 1}, {kMask, kLowByteOnly}}), Verdict::Refused},
        // 8192 such blocks: bits 18-23 are 0.
        {at(scheme::BBMgr_XSR131_partitions, xsr, {{kPosition, 1}, {kMask, kLowByteOnly}}), Verdict::Refused},
        {at(scheme::BBMgr_GBBM2_UPCB, kWide1024, {{kPosition, 4}}), Verdict::Refused},
        {at(scheme::BBMgr_GBBM2_UPCB, kWide1024, {{kPosition, 5}}, true), Verdict::Refused},
        {at(scheme::BBMgr_GBBM2_UPCB, kWide1024, {{kPosition, 6}}), Verdict::Runs},
        {at(scheme::BBMgr_GBBM2_UPCB, kWide1024, {{kPosition, 3}}), Verdict::LeftToImageCheck},
        // The first byte of word 0 is bits 8-15 of the page address, and the first pages of 2048 blocks of 32 pages
        // set each of those bits somewhere: the control blocks of the example, from 2000 on, are the image check's.
        {at(scheme::BBMgr_GBBM2_UPCB, kWide1024, {{kPosition, 0}, {kMask, kHighByteOnly}}), Verdict::LeftToImageCheck},
        {at(scheme::BBMgr_GBBM2_PIA_ES, kWide1024, {{kPosition, 1}}), Verdict::Refused},
        {at(scheme::BBMgr_GBBM2_PIA_ES, kWide1024, {{kPosition, 2}}, true), Verdict::Runs},
        {at(scheme::BBMgr_XSR131_partitions, xsr, {{kPosition, 2}}), Verdict::Runs},
        {at(scheme::BBMgr_XSR131_partitions, xsr, {{kPosition, 5}}), Verdict::Refused},
        // The reversal of 32-bit words leaves FE in word 0 and the code in words 4 and 5.
        {at(scheme::BBMgr_GBBM2_DWSwap, kWide1024, {{kPosition, 1}}), Verdict::Runs},
        {at(scheme::BBMgr_GBBM2_DWSwap, kWide1024, {{kPosition, 3}}, true), Verdict::Runs},
        {at(scheme::BBMgr_GBBM2_DWSwap, kWide1024, {{kPosition, 4}}), Verdict::LeftToImageCheck},
        // Head page words: 0 and 1 the code, with the high four bits of each 0; 6 and 7 the head value.
        {at(scheme::BBMgr_MTK, kWide1024, {{kPosition, 1}}), Verdict::Refused},
        {at(scheme::BBMgr_MTK, kWide1024, {{kPosition, 2}}), Verdict::Runs},
        {at(scheme::BBMgr_MTK, kWide1024, {{kPosition, 7}}), Verdict::Refused},
        {at(scheme::BBMgr_MTK, kWide1024, {{kMask, kLowByteOnly}}), Verdict::Refused},
        {at(scheme::BBMgr_MTK, kWide1024, {{kMask, kHighByteOnly}}), Verdict::LeftToImageCheck},
        {at(scheme::BBMgr_MTK_FDM45, kWide1024, {{"Version", 1}, {kPosition, 6}}), Verdict::Refused},
        {at(scheme::BBMgr_MTK_FDM45, kWide1024, {{"Version", 1}, {kPosition, 3}}), Verdict::Runs},
        // The target of this one has the bytes of each word the other way round.
        {at(scheme::BBMgr_MTK_WCT_V306, kWide1024, {{kMask, kHighByteOnly}}), Verdict::Refused},
        {at(scheme::BBMgr_MTK_WCT_V306, kWide1024, {{kMask, kLowByteOnly}}), Verdict::LeftToImageCheck},
        {at(scheme::BBMgr_MTK_WCT_V306, kWide1024, {{kPosition, 6}}), Verdict::Refused},
        // Control sectors that hold only the written mark: FE in byte 5 (word 2), or in byte 4 for the early form.
        // Each page holds two copies of its sector, and the second has its mark in spare byte 16 + 5 (word 10).
        {at(scheme::BBMgr_GBBM2_PIA, kWide1024, {{kPosition, 2}}), Verdict::Refused},
        {at(scheme::BBMgr_GBBM2_PIA, kWide1024, {{kPosition, 3}}), Verdict::Runs},
        {at(scheme::BBMgr_GBBM2_PIA, kWide1024, {{kPosition, 10}}), Verdict::Refused},
        {at(scheme::BBMgr_GBBM2_PIA, kWide1024, {{kPosition, 11}}), Verdict::Runs},
        {at(scheme::BBMgr_GBBM2_RFS121_DWSwap, kWide1024, {{kPosition, 10}}), Verdict::Refused},
        {at(scheme::BBMgr_GBBM2_RFS121_DWSwap, kWide1024, {{kPosition, 8}}), Verdict::Runs},
        {at(scheme::BBMgr_GBBM2_RFS121_DWSwap, kWide1024, {{kPosition, 2}}), Verdict::Refused},
        {at(scheme::BBMgr_GBBM2_PIA, kWide1024, {{kPosition, 0}}), Verdict::Runs},
        {at(scheme::BBMgr_GBBM2_RFS121_DWSwap, kWide1024, {{kPosition, 0}}), Verdict::Runs},
        {at(scheme::BBMgr_STM_XSR, kWide1024, {{kPosition, 2}}), Verdict::Refused},
        {at(scheme::BBMgr_STM_XSR, kWide1024, {{kPosition, 0}}), Verdict::Runs},
        // Map page bytes: 0 and 1 the image's, 2 to 5 the signature, then the code.
        {at(scheme::BBMgr_MixedStyleMPF, kNarrow512, {{kPosition, 2}}), Verdict::Refused},
        {at(scheme::BBMgr_MixedStyleMPF, kNarrow512, {{kPosition, 1}}), Verdict::Runs},
        {at(scheme::BBMgr_MixedStyleMPF, kNarrow512, {{kPosition, 6}}), Verdict::LeftToImageCheck},
    };
    for (const Case& each : cases) {
        std::string trace = Describe(each.scheme);
        for (const Setting& setting : each.scheme.settings) {
            trace += " with \"" + setting.name + "\" " + std::to_string(std::get<u32>(setting.value));
        }
        SCOPED_TRACE(trace);
        SchemeRig rig(JobFor(each.scheme, 1));
        switch (each.verdict) {
            case Verdict::Refused:
                EXPECT_TRUE(rig.EndsInError(553, "writes a code over the bad-block mark"));
                for (const sim::JobSocket& socket : rig.EditJob().sockets) {
                    EXPECT_THAT(rig.WrittenBlocks(socket.number), IsEmpty()) << "socket " << socket.number;
                }
                break;
            case Verdict::Runs:
                rig.Run();
                EXPECT_EQ(rig.ErrorCode(), 0U) << rig.ErrorText();
                break;
            case Verdict::LeftToImageCheck:
                if (!rig.Run()) {
                    EXPECT_TRUE(rig.Logged("Datafile has invalid bad block mark")) << rig.ErrorText();
                }
                EXPECT_THAT(rig.ErrorText(), Not(HasSubstr("writes a code over the bad-block mark")));
                break;
        }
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
