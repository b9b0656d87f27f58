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

TEST(MarkCheck, IsRefusedBeforeAnythingIsWrittenWhereTheSchemeCoversTheMarkOfSmallPages) {
    constexpr char kNarrow[] = "On 8-bit pages of 512 bytes";
    constexpr char kWideWords[] = "On 16-bit pages of 512 words";
    const MarkCase cases[] = {
        {scheme::BBMgr_SAM_GBBM_DWSwap, kNarrow512, kNarrow},
        {scheme::BBMgr_Format_Table, kNarrow512, kNarrow},
        {scheme::BBMgr_STM_XSR, kNarrow512, kNarrow},
        {scheme::BBMgr_MixedStyleMPF, kNarrow512, kNarrow},
        {scheme::BBMgr_Skip_LinuxFS, WithBlocks(kWide1024, 4096), kWideWords},
        {scheme::BBMgr_Skip_LinuxFS, WithBlocks(kWide512, 4096), "On 16-bit pages of 256 words"},
        {scheme::BBMgr_GBBM2_UPCB, kWide1024, kWideWords},
        {scheme::BBMgr_GBBM2_DWSwap, kWide1024, kWideWords},
        {scheme::BBMgr_XSR131_partitions, WithBlocks(kWide1024, 8192), kWideWords},
        {scheme::BBMgr_GBBM2_PIA_ES, kWide1024, kWideWords},
        {scheme::BBMgr_GBBM2_PIA_ES, kWide1024, kWideWords, {}, true},
        {scheme::BBMgr_MTK, kWide1024, kWideWords},
        {scheme::BBMgr_MTK_FDM45, kWide1024, kWideWords, {{"Version", 1}}},
        {scheme::BBMgr_MTK_WCT_V306, kWide1024, kWideWords},
    };
    for (const MarkCase& each : cases) {
        SCOPED_TRACE(testing::Message() << each.id << " on " << each.device.main_bytes << "/" << each.device.bus_bits
                                        << (each.byte_swap ? " swapped" : ""));
        SchemeRig refused(JobFor(each, 1));
        EXPECT_TRUE(refused.EndsInError(553, kMarkCheck));
        EXPECT_THAT(refused.ErrorText(), HasSubstr(each.geometry_text));
        for (const sim::JobSocket& socket : refused.EditJob().sockets) {
            EXPECT_THAT(refused.WrittenBlocks(socket.number), IsEmpty());
        }
        EXPECT_FALSE(EndsInError553(each, 0));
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
