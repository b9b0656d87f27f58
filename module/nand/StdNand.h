// The NAND programming algorithm: the one object that the host drives. It works on up to four devices in gang,
// through the bus driver, and asks a bad-block scheme where each block goes and what each page holds. The
// virtual hooks let a class for a particular device replace single steps.
#pragma once

#include <memory>

#include "bbm/BadBlockMgr.h"
#include "frame/FlashAlg64.h"
#include "frame/HostArray.h"
#include "nand/NANDAPI.h"

namespace nandgang {

class StdNand : public FlashAlg64, private ImageMarkCheck {
public:
    // One factory per constructor. Each places the object in the module buffer, and gives null after reporting
    // a full buffer or records that do not suit their adapter. The records must outlive the object.
    static StdNand* CreateObj(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORS* sectors,
                              const StdNandParams* params, bool use_8bit_marks);
    static StdNand* CreateObj(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORS* sectors,
                              const StdNandParamsPins* params, u32 bb_param1, u32 bb_param2, u32 bb_param3,
                              u32 bb_param4, u32 bb_param5, bool use_8bit_marks);
    static StdNand* CreateObj(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORS* sectors,
                              const StdNandParamsPins* params, const NAND_OTP_Info* otp, u32 bb_param1, u32 bb_param2,
                              u32 bb_param3, u32 bb_param4, u32 bb_param5, bool use_8bit_marks);
    static StdNand* CreateObj(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORS* sectors,
                              const StdNandParamsPins* params, const NAND_OTP_Info* otp, const NandDieInfo* dies,
                              u32 bb_param1, u32 bb_param2, u32 bb_param3, u32 bb_param4, u32 bb_param5,
                              bool use_8bit_marks);
    static StdNand* CreateObj(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORGROUPS* groups,
                              const StdNandParamsPins* params, const NAND_OTP_Info* otp, const NandDieInfo* dies,
                              const DEVPARMS_64* parms64, AlgorithmTypes::ALGO_TYPE_E kind, u64 bb_param1,
                              u64 bb_param2, u64 bb_param3, u64 bb_param4, u64 bb_param5, bool use_8bit_marks);

    ~StdNand() override;

    void Initialize() override;
    u32 AlgoTypeGet() override;
    void PowerUp() override;
    void PowerDown() override;
    bool IDCheck() override;
    ALG_RESULT_E BlankCheck() override;
    ALG_RESULT_E Erase() override;
    ALG_RESULT_E Protect() override;

    using FlashAlg64::EraseBlock;
    using FlashAlg64::Program;
    using FlashAlg64::Read;
    using FlashAlg64::Verify;
    ALG_RESULT_E Program(ImagePageInfo& info) override;
    ALG_RESULT_E Verify(ImagePageInfo& info) override;
    ALG_RESULT_E VerifySecProt() override;
    ALG_RESULT_E Read(ImagePageInfo& info) override;
    ALG_RESULT_E ReadSecProt() override;

protected:
    // The die that holds a block on each DUT, or kNoDie where the DUT sits the block out.
    using DieIndices = PerDut<u32>;
    static constexpr u32 kNoDie = 0xFFFFFFFF;

    StdNand(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORS* sectors, const StdNandParams* params,
            bool use_8bit_marks);
    StdNand(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORS* sectors, const StdNandParamsPins* params,
            u32 bb_param1, u32 bb_param2, u32 bb_param3, u32 bb_param4, u32 bb_param5, bool use_8bit_marks);
    StdNand(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORS* sectors, const StdNandParamsPins* params,
            const NAND_OTP_Info* otp, u32 bb_param1, u32 bb_param2, u32 bb_param3, u32 bb_param4, u32 bb_param5,
            bool use_8bit_marks);
    StdNand(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORS* sectors, const StdNandParamsPins* params,
            const NAND_OTP_Info* otp, const NandDieInfo* dies, u32 bb_param1, u32 bb_param2, u32 bb_param3,
            u32 bb_param4, u32 bb_param5, bool use_8bit_marks);
    StdNand(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORGROUPS* groups, const StdNandParamsPins* params,
            const NAND_OTP_Info* otp, const NandDieInfo* dies, const DEVPARMS_64* parms64,
            AlgorithmTypes::ALGO_TYPE_E kind, u64 bb_param1, u64 bb_param2, u64 bb_param3, u64 bb_param4, u64 bb_param5,
            bool use_8bit_marks);

    // The hooks. `blk` is a logical block, which names a failure; `die_blk` is where it lies on each DUT's die.
    // The _Std forms work cycle by cycle, the _SM forms through the FPGA's speed-up engine.
    virtual void SetUpPrePowerUp();
    virtual void SetUpPostPowerUp();
    virtual ALG_RESULT_E Program_Std(ImagePageInfo& info);
    virtual ALG_RESULT_E Verify_Std(ImagePageInfo& info);
    virtual ALG_RESULT_E BlankCheck_Std();
    virtual ALG_RESULT_E Program_SM(ImagePageInfo& info);
    virtual ALG_RESULT_E Verify_SM(ImagePageInfo& info);
    virtual ALG_RESULT_E BlankCheck_SM();
    virtual ALG_RESULT_E ProgStatusCheck();
    virtual ALG_RESULT_E GetProgResult(u32 blk, const PhysBlocks& die_blk, u32 page);
    virtual ALG_RESULT_E EraseBlock(u32 blk, const PhysBlocks& die_blk, const PhysBlocks& phys);
    virtual ALG_RESULT_E ProgramBlock_Std(ImagePageInfo& info, u32 blk, const PhysBlocks& die_blk);
    virtual ALG_RESULT_E ProgramBlock_SM(ImagePageInfo& info, u32 blk, const PhysBlocks& die_blk);
    virtual ALG_RESULT_E VerifyBlock_Std(ImagePageInfo& info, u32 blk, const PhysBlocks& die_blk);
    virtual ALG_RESULT_E VerifyBlock_SM(ImagePageInfo& info, u32 blk, const PhysBlocks& die_blk);
    virtual ALG_RESULT_E PreProgVeriBlocks();
    virtual void PreProgVeriBlocksFlagRestore();
    virtual ALG_RESULT_E BlankCheckOTP();
    virtual ALG_RESULT_E ProgramOTP(ImagePageInfo& info);
    virtual ALG_RESULT_E VerifyOTP(ImagePageInfo& info);
    virtual ALG_RESULT_E ReadOTP(ImagePageInfo& info);

    // Without `phys` the block is a device block already. With it, the scheme is asked, unless the block lies
    // beyond both of the scheme's counts: then `phys` holds the device blocks on entry.
    virtual int BlockNumTranslate(u32 logical, PhysBlocks* phys, PhysBlocks& die_blk, DieIndices* die_idx);

    // Every failure report goes through here. Nonzero means "go on".
    virtual u8 MisCompare(DEV_OP_E op, u8 dut_mask, u32 address, u16 expected);

    virtual bool CheckDieExist(u32 die, const DieIndices* die_idx);

    // Selects a die on the DUTs that name it, or on all, and switches the others off. False when none is left.
    virtual bool SwitchToDie(u32 die, const DieIndices* die_idx);

    virtual int GetBBMarkPages(int blk);
    virtual int GetRealBBMarkPage(int blk, int index);

    // Whether the host lets an operation go on after a step that may have failed some devices.
    enum class [[nodiscard]] Flow{GoOn, Stop};

    class SocketScope;
    class BusScope;

    // The primitives (StdNandBus.cpp).
    enum class AddressForm { Full, RowOnly };
    enum class Timeouts { Report, Ignore };
    void SetChipEnable(PIN_LEVEL_E level);
    void PulseChipEnable();
    void SendAddressedCommand(u8 command, const PhysBlocks& die_blk, u32 page, u32 column, AddressForm form);
    Flow BlkAddSet(u8 command, bool wait, u32 blk, const PhysBlocks& die_blk, u32 page, u32 timeout,
                   AddressForm form = AddressForm::Full);
    Flow BusyWait(u32 timeout, DEV_OP_E op, u32 address, Timeouts timeouts = Timeouts::Report);
    Flow ReportFailure(DEV_OP_E op, u32 dut_mask, u32 address, u16 expected);
    Flow SendReset();
    Flow ResetDie();
    Flow ResetDevice();
    bool SetDutsState(u32 dut_mask);
    SocketScope DisableAllDutsExcept(u32 dut);
    void PageProgramGang(ConstBytes data);
    void SetChipECC(u8 state) { m_ChipECCState = state; }
    static u32 GetSocketEnumFromWord(u32 socket) { return socket <= kDutCount ? socket : 0; }
    static u32 DeviceAddrCompute(u32 blk, u32 page) { return blk << 12 | page; }

private:
    // Where a logical block lies.
    struct BlockPlace {
        PhysBlocks phys{};
        PhysBlocks die_blk{};
        DieIndices die_idx{};
        u8 unplaced = 0;  // the active DUTs on which it has no place

        u8 Duts() const;
        BlockPlace OnlyOn(u32 dut_mask) const;
    };

    // A page as the scheme delivers it. Each buffer is empty or exactly `words` long; a shared page has the
    // same buffer for every DUT.
    struct SchemePage {
        u32 number = 0;
        u32 words = 0;
        BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SHARED;
        PageData data{};
        u8 duts = 0;  // those that take part

        bool IsShared() const { return mode == BadBlockMgr::DATA_MODE_SHARED; }
        u32 WordsWithout(u32 tail) const { return words - std::min(words, tail); }
        // Erased throughout, as a page of no words is; a page without a buffer is not.
        bool IsFree() const { return IsShared() && data[0].data() != nullptr && IsErased(data[0]); }
    };

    // The DUTs that gave another ID, and the byte that they should have given.
    struct IdMismatch {
        u8 duts = 0;
        u16 expected = 0;
    };

    struct ObjDeleter {
        void operator()(BadBlockMgr* scheme) const;
        void operator()(NANDHardwareAPI* driver) const;
    };

    class BlockRecord;
    class ScanScope;
    struct PageCheckBuffers;

    // Construction (StdNand.cpp).
    template <typename... Arguments>
    static StdNand* CreateInModuleBuffer(Arguments... arguments);
    template <typename Params>
    void AdoptGeometry(const Params& params);
    void AdoptParams(const StdNandParamsPins& params, const std::array<u64, 5>& bb_params);
    void CtorInit();
    void CheckAdapterPins();
    void RefuseRecords(ErrorAt at, const char* text);

    // Settings and set-up (StdNandInitialize.cpp).
    bool ReadSetting(const char* name, u32& value);
    u32 SettingOr(const char* name, u32 fallback);
    void AllocateBadBlockTables();
    void CreateDriver();
    void ReadMarkSettings();
    void SetUpFpga();
    void InitAPIParams(NAND_API_PARMS* out);
    void CreateScheme();
    void ReadJobSettings();
    void ReadVerifySettings();
    void ReadFreePageSettings();
    void ReadScanSettings();
    void SetUpDies();
    void LogConfiguration();

    // Power and identification (StdNandPower.cpp).
    void RequireInitialized();
    void BeginOperation();
    void SetWriteProtectPins(PIN_LEVEL_E level);
    void RequireReset();
    void AddSchemeBadBlocks();
    void HandBadBlocksToScheme();
    void SendReadId();
    u8 CompareIdByte(u16 expected);
    IdMismatch CompareId();
    Flow CheckDieId();
    void PostIdFailure(Message text, u8 duts);
    bool IDCheckLoop(int count);
    void CheckBadBlocksUnchanged();
    void CloseDeviceCycle();
    void SwitchSuppliesOff();

    // The bad-block scan (StdNandScan.cpp).
    // Why the marks are read: the power-up scan also zero-fills the bad blocks that the devices bring along, if
    // the job asks for it; the power-down check only compares.
    enum class ScanFor { PowerUp, PowerDownCheck };
    int BadBlockMemUpdate(Bytes BadBlockInfo_p, ScanFor purpose = ScanFor::PowerUp);
    enum class StyleResult { Done, Failed, FallBack };
    StyleResult ScanByStyle(Bytes table);
    Flow SafetyIdCheck(u32 blk);
    Flow ScanMarks(Bytes table, ScanFor purpose);
    Flow ReadBlockMarks(u32 blk, const PhysBlocks& die_blk, u8& bad_duts);
    Flow OpenMarkPage(const PhysBlocks& die_blk, u32 page);
    u8 CompareMark(u32 blk, u32 page);
    u32 MarkColumn();
    u16 MarkCompareMask();
    void ZeroMarkPages(u32 blk, const PhysBlocks& die_blk, u8 duts);
    void ScanByPageCheck();
    Flow CheckBlockPages(u32 blk, const PhysBlocks& die_blk, PageCheckBuffers& buffers);
    void ScanByTable();
    using DutPageWords = PerDut<HostArray<u16>>;
    DutPageWords PageWordBuffers();
    void ReadPageWords(DutPageWords& words);
    void ClaimOwnMarkedBlocks(Bytes table);
    Flow ReadDevicePage(u32 blk, u32 page, DutPageWords& words);
    bool BearsMarks(u32 dut, u32 blk, DutPageWords& words);
    bool HoldsPage(std::span<const u16> words, ConstBytes data) const;
    bool OpenTablePage(int index);
    bool OpenScanPage(u32 blk, const PhysBlocks& die_blk, u32 page, const char* one_cycle_text,
                      const char* two_cycle_text);
    bool IsBlockBad(u32 dut, u32 nBlockNum);
    void AddNewBadBlocksToTable(Bytes table);
    std::span<const u32> NewBadBlocks(u32 dut) const;

    // Mark programs, on the devices and in the image (StdNandMarkCheck.cpp).
    SPECIAL_BBMARK_PROG MarkProgram(u32 page_words);
    bool UsesDefaultMark(u32 page_words) const;
    void MoveDefaultMark(u32 position);
    void MaskDefaultMark(u16 mask);
    u16 SpecialBBmarkCompare(SPECIAL_BBMARK_PROG program);
    bool LoadBadBlockFlag();
    u8 EnabledSockets();
    bool IsMarkPage(u32 blk, u32 page);
    void CheckImageBadBlkmark(u32 blk, const SchemePage& page, SPECIAL_BBMARK_PROG program);
    void CheckPlainMark(u32 blk, u32 page, ConstBytes spare);
    // The position that CarriesPlainMark looks at, where the mark is one byte of a 16-bit word; else 0.
    u32 AdjustedMarkOffset();
    bool CarriesPlainMark(ConstBytes spare);
    bool RefusesPage(u32 number, ConstBytes page) override;
    bool RefusesMarkSpare(ConstBytes spare) override;

    // Marks and fills (StdNandMarking.cpp).
    void PageProgramDut(u32 dut, u32 blk, const PhysBlocks& die_blk, u32 page, ConstBytes data);
    void ProgramUnchecked(u32 blk, const PhysBlocks& die_blk, u32 page, ConstBytes data, Timeouts timeouts);
    // Which of a block's bad DUTs a pass over the bad blocks writes to.
    enum class BadOn { Any, AsScannedOrRecorded };
    void ProgramBadBlocks(u32 page_count, ConstBytes data, bool may_erase, BadOn bad_on = BadOn::Any);
    void WriteNewBadBlocks();
    void WriteNewBadBlock(u32 dut, u32 blk, ConstBytes zeros);
    ConstBytes MarkPageData(u32 page, ConstBytes zeros) const;
    bool FillsBadBlocks();
    void FillBadBlock();
    void MarkBadBlock();

    // Blocks, dies and pages (StdNandLoops.h, StdNandLoops.cpp).
    template <typename Selected, typename Step>
    ALG_RESULT_E ForEachBlock(BlockRange range, Selected is_selected, Step step);
    template <typename Step>
    ALG_RESULT_E ForEachSelectedBlock(BlockRange range, SECTOR_LIST_E list, u32 sector_offset, Step step);
    template <typename Step>
    ALG_RESULT_E ForEachDieOf(const BlockPlace& place, Step step);
    template <typename Step>
    ALG_RESULT_E ForEachDeviceBlock(Step step);
    template <typename Step>
    ALG_RESULT_E ForEachPageToProgram(ImagePageInfo& info, u32 blk, Step step);
    template <typename Step>
    ALG_RESULT_E ForEachPageToVerify(ImagePageInfo& info, u32 blk, u32 page_count, Step step);
    template <typename Step>
    ALG_RESULT_E ForEachBlockToBlankCheck(u32 sector_offset, Step step);
    static BlockRange RangeOf(const ImagePageInfo& info, u32 block_count);
    BlockPlace Locate(u32 logical, const PhysBlocks& known_phys = {});
    BlockPlace LocateDeviceBlock(u32 block);
    SchemePage FetchPage(ImagePageInfo& info, u32 blk, u32 page);
    u32 RequireWords(std::size_t buffer_bytes, u32 words, u32 blk, u32 page);
    u8 CheckDutlife(BadBlockMgr::DATA_MODE_E mode, const PageData& data);
    u8 DutsToBlankCheck(BlockRecord& record, u32 blk);
    Flow FailUnplacedData(DEV_OP_E op, ImagePageInfo& info, u32 blk, u8 unplaced);
    HostArray<u8> FilledPage(u8 value);
    ALG_RESULT_E ResetAfter(ALG_RESULT_E result, ALG_RESULT_E failure);

    // Bus helpers (StdNandBus.cpp).
    enum class ReadUse { Check, Fetch, Verify };
    void SetCompare(u16 value, u16 ignored_bits);
    void CompareWholeWords();
    u16 CompareValue();
    void ExpectGoodStatus();
    u8 PollStatus(u32 timeout);
    u32 AddressCycleCount() const;
    u32 ColumnCycleCount() const;
    Flow OpenPage(u32 blk, const PhysBlocks& die_blk, u32 page, ReadUse use);
    Flow AddressPageToRead(u32 blk, const PhysBlocks& die_blk, u32 page);
    Flow AwaitPageData(u32 blk, u32 page);
    void WriteWords(ConstBytes data);
    void ConfirmProgram();
    PerDut<u16> WordsAt(const PageData& data, u32 index) const;
    u16 WordAt(ConstBytes data, u32 index) const;
    void ReadWords(Bytes buffer);

    // Program (StdNandProgram.cpp).
    using BlockHook = ALG_RESULT_E (StdNand::*)(ImagePageInfo&, u32, const PhysBlocks&);
    ALG_RESULT_E PrepareFirstProgram();
    ALG_RESULT_E ProgramBlocks(ImagePageInfo& info, u32 sector_offset, BlockHook program_block);
    ALG_RESULT_E DismissUnplaced(ImagePageInfo& info, u32 blk, const BlockPlace& place);
    Flow SendPage(u32 blk, const PhysBlocks& die_blk, const SchemePage& page);
    u32 CheckBlockFreePages(ImagePageInfo& info, u32 blk);

    // Pre-programmed blocks (StdNandPreProgram.cpp).
    u32 ReservePreProgTable();
    ALG_RESULT_E PreProgramBlock(BlockRecord& record, u32 index);
    void LoadImageBlock(BlockRecord& record, u32 blk);

    // Verify (StdNandVerify.cpp).
    BlockRange RangeToVerify(const ImagePageInfo& info);
    ALG_RESULT_E VerifyBlocks(ImagePageInfo& info, u32 sector_offset, BlockHook verify_block);
    u32 UncomparedWords(u32 blk);
    void CountBitErrors(const PerDut<u16>& expected, u32 differing, PerDut<u32>& counts);
    ALG_RESULT_E VerifyPage(u32 blk, const PhysBlocks& die_blk, const SchemePage& page, u32 words, ReadUse use);
    ALG_RESULT_E PageVerifyGang(u32 blk, u32 page, ConstBytes data, u32 words);
    ALG_RESULT_E PageVerifySet(u32 blk, u32 page, const PageData& data, u32 words);

    // Blank check, erase and read (StdNandBlankCheck.cpp, StdNandErase.cpp, StdNandRead.cpp).
    ALG_RESULT_E CheckWordsErased(u32 address, u32 words);
    ALG_RESULT_E EraseFullDevice();
    u8 MarkedBadDuts(u32 blk) const;
    ALG_RESULT_E EraseUsingBBM();
    ALG_RESULT_E FinishErase(ALG_RESULT_E result);
    Flow StartErase(u32 blk, const PhysBlocks& die_blk);
    u16 AwaitErase();
    ALG_RESULT_E ReadBlock(ImagePageInfo& info, u32 blk, const PhysBlocks& die_blk);

    // The speed-up engine (StdNandEngine.cpp).
    bool UsesEngine() const;
    ALG_RESULT_E StartEnginePass(ALG_RESULT_E failure);
    void GenerateDevAddr(const PhysBlocks& die_blk, u32 page, EngineAddress& words) const;
    void LoadEngineAddress(const PhysBlocks& die_blk, u32 page, bool second_buffer);
    void LoadEnginePage(const PhysBlocks& die_blk, const SchemePage& page, bool second_buffer);
    ALG_RESULT_E ProgramPerSocketPage(u32 blk, const PhysBlocks& die_blk, const SchemePage& page);
    bool VerifiesWhileProgramming() const;
    bool FollowsProgram() const;
    bool ProgramHasVerified() const;
    u32 PagesToVerify() const;
    u8 OfActiveDuts(u32 engine_result);
    ALG_RESULT_E JudgeCompare(u32 blk, u32 page, u32 pages, u32 result);
    u8 UncountedDuts(u32 result);
    ALG_RESULT_E RecountPage(u32 blk, const PhysBlocks& die_blk, const SchemePage& page, u32 uncompared, u8 duts);
    u16 ProcessVerifyBitFail(u32 blk, u32 page, u16 mask);
    ALG_RESULT_E BlankCheckBlock_SM(u32 blk, const PhysBlocks& die_blk);
    u32 PagesToCompare() const { return std::max<u32>(m_PagesPerBlock / m_VerifyPageStep, 1); }

    // The one-time-programmable area (StdNandOtp.cpp).
    struct OtpPass;
    template <typename Step>
    ALG_RESULT_E ForEachOtpSector(const OtpPass& pass, Step step);
    bool IsOtpSectorWanted(const OtpPass& pass, u32 sector);
    Flow OpenOtpSector(const OtpPass& pass, u32 index, const PhysBlocks& die_blk);
    void FinishOtpCommand(u8 exit_flag, u8 exit_command);
    Bytes OtpImageBytes(const ImagePageInfo& info, u32 sector);

    FlashProgAPI& Host() const { return *m_pFlashProgAPI; }
    u32 BytesPerWord() const { return m_DataWidth / 8U; }
    u32 BlockBytes() const { return m_PageTotalBytes * m_PagesPerBlock; }
    bool HasFlagA(u32 bits) const { return m_pDevParms->HasA(bits); }
    bool HasFlagB(u32 bits) const { return m_pDevParms->HasB(bits); }
    bool HasFlagC(u32 bits) const { return m_pDevParms->HasC(bits); }
    u32 DieCount() const { return m_pDevParms->DieCount(); }
    static u8 ActiveDuts();

    static constexpr const char* kSchemeSetting = "Bad block handling type";
    static constexpr const char* strSFVerfiyAfterProg = "Verify After Programming";
    static constexpr u32 kSchemeNone = 0;
    static constexpr u8 kFirstProgram = 0x01;
    static constexpr u8 kChipEccUnknown = 0xF0;

    std::unique_ptr<BadBlockMgr, ObjDeleter> m_bb_mgr_p;
    std::unique_ptr<NANDHardwareAPI, ObjDeleter> m_pNandApi;

    // From the device records. Sizes are in bus words unless named otherwise, time-outs in status polls.
    u32 m_AleStyle = 0;
    u32 m_DevBlocks = 0;
    u32 m_NumBlocks = 0;  // logical blocks that the image and the scheme cover
    u32 m_BlkBadMax = 0;
    u64 m_BBParam1 = 0;
    u64 m_BBParam2 = 0;
    u64 m_BBParam3 = 0;
    u64 m_BBParam4 = 0;
    u64 m_BBParam5 = 0;
    u32 m_SectorOffset = 0;  // the host's sector number of block 0
    const NAND_OTP_Info* m_pOtpInfo = nullptr;
    const NandDieInfo* m_pDieInfo = nullptr;
    NandDieInfo m_OnlyDie{};  // the die table of a device that brings none
    u32 m_PagesPerBlock = 0;
    u32 m_PageMainSize = 0;
    u32 m_SpareSize = 0;
    u32 m_PageTotalSize = 0;
    u32 m_PageTotalBytes = 0;
    u32 m_read_timeout = 0;
    u32 m_ResetTimeout = 0;
    u32 m_WaitStates = 0;
    u32 m_uSdelayBusyPoll = 0;
    PIN_NAME_E m_pinCE = PIN_CE;  // of the die selected last
    PIN_NAME_E m_pinWE = PIN_NONE;
    PIN_NAME_E m_pinRE = PIN_NONE;
    PIN_NAME_E m_pinALE = PIN_NONE;
    PIN_NAME_E m_pinCLE = PIN_NONE;
    PIN_NAME_E m_pinSE = PIN_NONE;
    const char* m_BBTypeSettingName = nullptr;
    u16 m_DataCompareMask = 0;  // the bits of the data port that the bus does not have
    u16 m_ReadyBit = 0;
    u8 m_DataWidth = 0;
    bool m_bUse8BitBadBlockMarking = false;
    bool m_bLegacyAdapter = false;
    bool m_bResetBeforeProgram = false;
    bool m_bResetBeforeRead = false;

    // From the job's settings.
    u8 m_BadBlkmarkOffset = 0;  // in words from the start of the spare area
    u16 m_BBMarkCompMask = 0;   // the bits of the mark word that are ignored
    u32 m_ErrBitsAllowed = 0;
    u8 m_VerifyPageStep = 1;  // the engine compares this fraction of each block
    u32 m_BBHandlingType = 0;
    u32 m_BBDetection = 0;
    int m_BBMarkStyle = BBMARK_DEFAULT;
    bool m_bCheckBBMarkInDataFile = true;
    bool m_bVerifyAfterProg = false;
    bool m_bForceOtpBlankCheck = false;
    bool m_bFill00InitialBB = false;
    bool m_bSkipFreePages = false;
    bool m_bSkipLastFreeSpace = false;
    bool m_bSafetyIDCheckOff = false;

    // The mark of 16-bit devices with small pages, unless the scheme has its own.
    std::array<u16, 33> default_BBmark_16bitsmallpage{SBBM_OR_WORD, SBBM_SKIP, SBBM_SKIP, SBBM_SKIP,
                                                      SBBM_SKIP,    SBBM_SKIP, SBBM_END};
    bool m_bDefaultMarkMoved = false;  // the program itself skips to the mark position

    bool m_bRecordsAccepted = true;
    bool m_bInitOK = false;       // the scheme is constructed and initialised
    bool m_bInitialized = false;  // so is everything else
    bool m_bEngineDrivesBus = false;
    bool m_bReadDone = false;
    bool m_bMarksDue = false;  // a program or verify ran since power-up, so the scheme's marks must be there
    bool m_bStdProgramDone = false;
    bool m_bPagesLeftOut = false;  // the engine has programmed a block of these devices only in part
    bool m_bSawBadMark = false;    // the scan found one since the last safety ID check
    u8 m_FirstOpFlags = 0;
    u8 m_ChipECCState = kChipEccUnknown;
    u32 m_DutsDisabledMask = 0;  // switched off by the algorithm, which will switch them on again
    PerDut<volatile u16*> m_pReadbackReg{};

    // A byte per device block, with a bit for each DUT on which it is bad.
    HostArray<u8> m_PrimaryBadBlockInfo_p;    // at power-up, with the blocks that the scheme declares bad
    HostArray<u8> m_pSavedBadBlockInfo_p;     // at power-up, without them
    HostArray<u8> m_SecondaryBadBlockInfo_p;  // at power-down

    // The blocks that the scheme declares bad, and what it wants written into their first pages.
    MARK_BAD_E m_MarkBadResult = MARK_BAD_NONE;
    PerDut<int> m_pNewBadCounts{};
    PerDut<const u32*> m_pNewBadLists{};
    HostArray<u8> m_pBBMarkPage;
    int m_BBMarkPageCount = 0;

    // For each block to pre-program, the logical block that was taken out of the host's selection, or kNoBlock.
    HostArray<u32> m_pPreProgDone;
};

}  // namespace nandgang
