// Construction, Initialize, power and the ID check, and the device file.
#include "NandRig.h"
#include "devices/SAM_K9F2G08U0A_TSOP48.h"
#include "frame/LM_Phapi.h"
#include "nand/StdNand.h"

namespace nandgang::test {
namespace {

class ParamsKeeper : public SkipScheme {
public:
    // Static, so a test can read the values without reaching the scheme itself. Each scheme that
    // is built overwrites what the one before it left.
    static inline BB_SCHEME_PARAMS params;

    explicit ParamsKeeper(const SchemeArgs& args) : SkipScheme(args) { params = args.params; }

    // Image block 2 goes first, from where the sector table says it lies.
    u32 GetNumBlocksPreProg() override { return 1; }
    // The comma expression gives every DUT physical block 2 and then returns 2 as the number of
    // the image block.
    u32 GetPreProgBlock(u32 /*index*/, PhysBlocks& phys) override { return phys.fill(2), 2; }
};

constexpr StdNandParams kParamsWithoutPins{16, 16, 8, 4, 1024, 32, 2, 30, 500};
constexpr u32 kBlockBytes = 8 * (1024 + 32);
// One block at byte 0 and 15 more from byte 8448 on (8 pages of 1056 bytes) make the 16 blocks of
// the tiny device.
constexpr DEVSECTORGROUPS kGroups[] = {{0, kBlockBytes, 1}, {kBlockBytes, kBlockBytes, 15}, {}};

// Picks one of five overloads by form. Forms 1 to 4 carry the figures 1 to 5 for the scheme, while
// form 0 has no room for them and takes a record without pins. Form 4 differs twice more: it
// describes the blocks by groups instead of single sectors, and its last figure is wider than 32
// bits.
StdNand* CreateInForm(int form, sim::SimulatedDevice& device) {
    DEVPARMS* parms = &device.parms;
    const DEVSECTORS* sectors = device.sectors.data();
    switch (form) {
        case 0: return StdNand::CreateObj(parms, nullptr, sectors, &kParamsWithoutPins, false);
        case 1: return StdNand::CreateObj(parms, nullptr, sectors, &device.nand, 1, 2, 3, 4, 5, false);
        case 2: return StdNand::CreateObj(parms, nullptr, sectors, &device.nand, nullptr, 1, 2, 3, 4, 5, false);
        case 3:
            return StdNand::CreateObj(parms, nullptr, sectors, &device.nand, nullptr, nullptr, 1, 2, 3, 4, 5, false);
        default:
            return StdNand::CreateObj(parms, nullptr, kGroups, &device.nand, nullptr, nullptr, nullptr,
                                      Op::ALGO_TYPE_FLASH64_EXT2, 1, 2, 3, 4, 0x700000005, false);
    }
}

TEST(Constructors, EachGiveAnAlgorithmThatRunsAJob) {
    for (int form = 0; form < 5; ++form) {
        SCOPED_TRACE(form);
        NandRig rig(Path::Engine);
        rig.create = [&] { return CreateInForm(form, rig.device); };
        ASSERT_TRUE(rig.Use<ParamsKeeper>().Run());
        EXPECT_TRUE(rig.Holds(0, 2, 2) && rig.Holds(3, 3, 3));
        // Form 4 names its algorithm type in the call. The other forms leave it out and end up
        // with 5.
        EXPECT_EQ(rig.Programmer().Algorithm().AlgoTypeGet(), form == 4 ? 8U : 5U);

        const auto& params = ParamsKeeper::params;
        const std::vector passed_on{params.die_area_start, params.die_image_start, params.die_area_end,
                                    params.die_image_end, params.dev_user_size};
        // Parentheses make five zeros for form 0, braces the list 1 to 5. Form 4 hands over
        // 0x700000005 and is still expected to give 5, the low 32 bits.
        EXPECT_EQ(passed_on, form == 0 ? std::vector<u32>(5) : (std::vector<u32>{1, 2, 3, 4, 5}));
    }
}

TEST(Constructors, RefuseRecordsThatDoNotSuitTheAdapter) {
    for (int form = 0; form < 5; ++form) {
        std::string debug;
        sim::Os os([&](std::string_view text) { debug += text; });
        sim::SimulatedDevice device(kTinyDevice);
        device.parms.AdapterNo = adapter::kSeOnAdx9;
        // Forms 1 to 4 take this record and trip over its pin. Form 0 takes no such record, so it
        // is refused for another reason, as the last line of the loop expects.
        device.nand.PinSE = PIN_ADX8;

        // The count of module blocks is global. Starting afresh lets the 0 below show that a
        // refused construction leaves nothing taken.
        LM_Phapi::StartAfresh();
        EXPECT_EQ(CreateInForm(form, device), nullptr);
        EXPECT_EQ(pPSCurPtrNum, 0U);
        EXPECT_THAT(debug, HasSubstr("Error at stdnand line "));
        EXPECT_THAT(debug, HasSubstr(form == 0 ? "Obsolete ctor used" : "m_pinSE must be A9 on this adapter"));
    }
}

class UnknownStyle : public SkipScheme {
public:
    using SkipScheme::SkipScheme;
    // A style that Initialize does not know.
    int BB_QueryStyle() override { return 3; }
};

TEST(Initialize, RefusesBadSettingsAndRecords) {
    EXPECT_TRUE(NandRig().Set("Verify Level", 30).EndsInError(553, "Unexpected setting for Verify Level"));
    EXPECT_TRUE(NandRig()
                    .Set("Verify After Programming", 2)
                    .EndsInError(553, "Unexpected setting for Verify After Programming"));
    EXPECT_TRUE(NandRig()
                    .Set("Error bits allowed in one page", 17)
                    .EndsInError(553, "Error bits allowed in one page exceeds maximum of 16"));
    EXPECT_TRUE(
        NandRig().Use<UnknownStyle>().Set("bad block detection", 1).EndsInError(553, "Error: Unknown BB MARK STYLE"));
    {
        NandRig rig;
        rig.TwoDies().dies.clear();
        EXPECT_TRUE(rig.EndsInError(553, "Error: No die info while die numbers > 1"));
        // After a failed Initialize the algorithm refuses to erase but must still let itself be
        // powered down, since that is how a job in error ends.
        EXPECT_THROW(rig.Programmer().Algorithm().Erase(), sim::ErrorReport);
        EXPECT_NO_THROW(rig.Programmer().Algorithm().PowerDown());
    }
    NandRig rig(Path::Engine);
    rig.device.nand.AleStyle = 8;
    EXPECT_TRUE(rig.EndsInError(552, "m_AleStyle invalid"));
}

TEST(Initialize, TakesAnAllowanceOfBadBlocksBelowTheDevicesSize) {
    // The device has 16 blocks. An allowance of 15 is below that and reaches the scheme as set; 16
    // is not, and the scheme gets 4 instead.
    for (const auto& [setting, taken] : {std::pair{15U, 15U}, {16U, 4U}}) {
        ASSERT_TRUE(NandRig().Use<ParamsKeeper>().Set("BB: max allowed", setting).Run({}));
        EXPECT_EQ(ParamsKeeper::params.max_bad_blocks, taken);
    }
}

TEST(Initialize, ASecondTimeReadsTheSettingsAgainAndTakesNoMoreMemory) {
    NandRig rig;
    // One wrong bit in block 1, page 1 of DUT 0. The first run tolerates it because one error bit
    // per page is allowed.
    rig.Chip(0).FlipBits(1, 1, 1, 0x01);
    ASSERT_TRUE(rig.Use<ParamsKeeper>().Set("Error bits allowed in one page", 1).Run());
    const u64 host_bytes = rig.Host().Memory().OutstandingBytes();
    const u32 module_blocks = pPSCurPtrNum;

    // Without the setting, the same wrong bit must fail the verify of the second run. A pass there
    // would mean that Initialize kept the old allowance.
    rig.Host().Settings().erase("Error bits allowed in one page");
    ASSERT_TRUE(rig.Programmer().Initialize());
    EXPECT_EQ(rig.Host().Memory().OutstandingBytes(), host_bytes);
    EXPECT_EQ(pPSCurPtrNum, module_blocks);
    rig.Run();
    EXPECT_THAT(rig.Verdicts(), ElementsAre("verify 1/1", "pass", "pass", "pass"));
    EXPECT_TRUE(rig.Holds(1, 2, 2));
}

// The rig finds whatever an error leaves behind.
TEST(HostMemory, RunningOutOfItAtAnyPointIsAnError) {
    // Fails the first request for host memory, then the second, and so on. There is no upper limit
    // here: the loop ends when a run makes fewer requests than the number chosen to fail.
    for (u32 request = 1;; ++request) {
        NandRig rig(Path::Engine);
        // Both fills are switched on and DUT 1 gets a bad block, so that their requests for memory
        // are among those that fail.
        rig.Use<ParamsKeeper>().Set("Fill bad block with zero", 1).Set("Fill00 to Initial BB", 1);
        rig.Chip(1).MarkFactoryBad(9);
        rig.Host().Memory().FailRequest(request);
        const bool passed = rig.Run();
        EXPECT_FALSE(rig.Host().IsPowered());
        // The chosen request never came, so nothing went wrong and the run has to pass. With 40
        // requests in a run, for example, this happens at 41.
        if (rig.Host().Memory().Requests() < request) {
            EXPECT_TRUE(passed);
            break;
        }
        EXPECT_TRUE(rig.Programmer().GetOutcome().error) << request;
    }
}

TEST(Power, ComesAndGoesWithTheDevicesWriteProtected) {
    for (const u32 flags : {0U, flags_c::kSupply3First}) {
        NandRig rig;
        rig.device.parms.FlagsC = flags;
        rig.Host().Script().trace_calls = true;
        ASSERT_TRUE(rig.Run({}));

        std::vector<std::string> calls = rig.Host().Log().calls;
        // Keeps the supplies, pin 12 (write protect), and the power and scan states, whose order
        // matters here.
        std::erase_if(calls, [](const std::string& call) {
            return !call.starts_with("Supply") && !call.starts_with("PinLevelSet 12 ") && !call.starts_with("Power") &&
                   !call.starts_with("Scan");
        });
        // With the flag, supply 3 comes up before supply 1. Swapping the two back lets one
        // expected list serve both cases.
        if (flags != 0) std::swap(calls.at(1), calls.at(2));
        // Pin 12 is low before the first supply rises, goes high only once all three are up, and
        // is low again before they are taken away.
        EXPECT_THAT(calls, ElementsAre("PinLevelSet 12 0", "Supply1Set 330 0", "Supply3Set 300 0", "Supply2Set 800 1",
                                       "PinLevelSet 12 1", "PowerStateSet 1", "ScanStateSet 0", "ScanStateSet 1",
                                       "ScanStateSet 0", "ScanStateSet 1", "PinLevelSet 12 0", "PowerStateSet 0",
                                       "Supply1Set 0 0", "Supply2Set 0 0", "Supply3Set 0 1"));
    }
}

TEST(Power, LowersTheSpareEnableAndAdx19OnlyWhereTheAdapterHasThem) {
    for (const bool has_pins : {true, false}) {
        NandRig rig;
        // The rig's usual adapter has both pins. This one lacks them, and they are expected to
        // stay high.
        if (!has_pins) rig.UseStandardAdapter().device.parms.AdapterNo = adapter::kWithoutAdx19;
        rig.Host().Script().pins_exist = has_pins;
        rig.PowerUp();
        for (const PIN_NAME_E pin : {rig.device.nand.PinSE, PIN_ADX19}) {
            EXPECT_EQ(rig.Programmer().GetBoard().GetFpga().PinLevel(pin), has_pins ? PIN_LEVEL_LOW : PIN_LEVEL_HIGH);
        }
    }
}

TEST(BusyPollDelay, ReachesTheEngineInClocks) {
    NandRig rig(Path::Engine);
    rig.device.parms.FlagsB = 0x300;
    ASSERT_TRUE(rig.Use<TaggingScheme>().Run());
    EXPECT_THAT(rig.debug, HasSubstr("m_uSdelayBusyPoll = #350(uS)\n"));
    // The flags give a delay of 350 microseconds. At 48 clocks each, the register must hold 16800.
    EXPECT_EQ(rig.Programmer().GetBoard().GetFpga().Read(fpga::SM_BUSYWAIT_REG), 350U * 48);
}

TEST(Protection, PassesAndWritesNothing) {
    NandRig rig;
    rig.TwoDies().PowerUp();
    FlashAlg64& algorithm = rig.Programmer().Algorithm();
    EXPECT_THAT((std::array{algorithm.Protect(), algorithm.VerifySecProt(), algorithm.ReadSecProt()}),
                testing::Each(ALG_PASS));
    EXPECT_THAT(rig.WrittenBlocks(0), IsEmpty());
}

TEST(PowerUp, EndsTheJobWhenNoDeviceIsLeft) {
    // Spoils the chip of every DUT in the same way. One sound chip would keep the job alive and
    // hide the error.
    const auto with_all = [](auto spoil, const char* text) {
        NandRig rig;
        for (u32 dut : kDuts) spoil(rig.Chip(dut));
        return rig.EndsInError(553, text);
    };
    EXPECT_TRUE(with_all([](sim::NandChip& chip) { chip.Hang(); }, "Unknown error calling ResetDie"));
    EXPECT_TRUE(with_all([](sim::NandChip& chip) { chip.MarkFactoryBad(0); },
                         "unexpected number or position of bad blocks see eventlog"));
}

TEST(IdCheck, ComparesBothBytesOnEveryDie) {
    NandRig rig;
    rig.TwoDies().PowerUp();
    // Both bytes of DUT 0 are wrong, yet one failure is expected, for the first byte. On DUT 3
    // only the second die is wrong, so a check of the first die alone would miss it.
    rig.Chip(0).SetId(0x98, 0xDA);
    rig.Chip(3).Dies()[1].SetDeviceId(0xDA);
    EXPECT_TRUE(rig.Programmer().IdCheck());
    EXPECT_THAT(rig.Failures(), ElementsAre(sim::FailureReport{Op::ID_CHECK, 0b0001, 0, 0xEC},
                                            sim::FailureReport{Op::ID_CHECK, 0b1000, 0, 0xDC}));

    rig.Chip(1).SetId(0xEC, 0x00);
    // With this answer to the failure the check gives up and returns false. Above, it returned
    // true in spite of two failed DUTs.
    rig.Host().Script().failure_answer = 0;
    EXPECT_FALSE(rig.Programmer().IdCheck());
}

TEST(DeviceFile, DescribesItsDeviceAndProgramsIt) {
    sim::Job job{.image = {.pattern_blocks = 2}, .program_blocks = {{{0, 1}}}, .sockets = {{4, {1}}}};
    job.settings[sim::kSchemeSetting] = scheme::BBMgr_Skip;
    sim::Programmer programmer(job);
    FlashAlg64& algorithm = programmer.Algorithm();
    EXPECT_EQ(algorithm.GetDevParms(), &device::_parms);
    EXPECT_EQ(algorithm.GetNumSectors(), 2048U);
    // 2048 blocks of 64 pages with 2112 bytes each take 0x10800000 bytes, and the end is
    // inclusive.
    EXPECT_EQ(algorithm.GetDevSectors()[2047].SectorEnd, 0x107FFFFFU);
    // Pins are numbered from 1, the table from 0.
    EXPECT_EQ(algorithm.GetDevPins()[9 - 1].PinFunction, 0x100A0U);
    EXPECT_EQ(algorithm.GetDevPins()[44 - 1].PinFunction, 0x27U);

    programmer.Insert(sim::FreshChips(job));
    EXPECT_TRUE(programmer.RunJob().AllPassed());
    // Block 1 of socket 4 is bad, so image block 1 lies in block 2. Its last page must begin with
    // the block number, high byte first.
    EXPECT_EQ(LoadBe32(programmer.Chip(4).Page(2, 63)), 1U);
    EXPECT_THAT(programmer.Chip(4).Misuse(), IsEmpty());
}

}  // namespace
}  // namespace nandgang::test
