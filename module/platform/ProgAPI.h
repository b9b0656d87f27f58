// The host programming interface: the one object through which the module reaches the programmer's host
// software. Each comment says what the module may rely on.
#pragma once

#include "platform/types.h"

namespace nandgang {

// Scopes the enumerations that the host and the algorithm share.
class AlgorithmTypes {
public:
    enum ALGO_TYPE_E : u32 {
        ALGO_TYPE_ALGORITHM = 1,
        ALGO_TYPE_FLASH = 2,
        ALGO_TYPE_FLASH_EXT1 = 3,
        ALGO_TYPE_FLASH_EXT2 = 4,
        ALGO_TYPE_STDNAND = 5,
        ALGO_TYPE_FLASH64_EXT1 = 6,
        ALGO_TYPE_FLASH64_EXT2 = 8,
        ALGO_TYPE_FLASH64_EXT3 = 9,
    };
    // Set beside the kind when the object lies in the module buffer rather than on the heap.
    static constexpr u32 ALGO_TYPE_IN_ALIGNED_BUF = 0x80000000;

    // The operation named in a failure report.
    enum DEV_OP_E : u32 { ID_CHECK = 0, BLANK_CHECK = 1, ERASE = 2, PROGRAM = 3, VERIFY = 5, READ = 6, BB_SCAN = 7 };

    enum ALG_SUPPORT_QUERY_E : u32 { ALG_SUPPORT_IMAGE_PAGING = 0 };

    // An oscillator frequency code; the NAND algorithm sets none.
    enum OSC_FREQ_E : u32 {};
};

enum PIN_NAME_E : u32 {
    PIN_NONE = 0,
    PIN_OE_A = 5,
    PIN_WE_A = 6,
    PIN_CE = 8,
    PIN_OE_B = 9,
    PIN_WE_B = 10,
    PIN_WP = 12,  // write protect, active low
    // clang-format off
    PIN_ADX0 = 160, PIN_ADX1, PIN_ADX2, PIN_ADX3, PIN_ADX4, PIN_ADX5, PIN_ADX6, PIN_ADX7,
    PIN_ADX8, PIN_ADX9, PIN_ADX10, PIN_ADX11, PIN_ADX12, PIN_ADX13, PIN_ADX14, PIN_ADX15,
    PIN_ADX16, PIN_ADX17, PIN_ADX18, PIN_ADX19, PIN_ADX20, PIN_ADX21, PIN_ADX22, PIN_ADX23,
    PIN_ADX24, PIN_ADX25, PIN_ADX26, PIN_ADX27, PIN_ADX28, PIN_ADX29, PIN_ADX30, PIN_ADX31,
    // clang-format on
};

enum PIN_LEVEL_E : u32 { PIN_LEVEL_LOW = 0, PIN_LEVEL_HIGH = 1 };
enum PIN_KIND_E : u32 {
    PIN_KIND_NONE = 0,
    PIN_KIND_LEVEL = 1,
    PIN_KIND_STROBE = 4,
    PIN_KIND_SUPPLY = 10,
    PIN_KIND_GROUND = 11
};

// The host's two selections of blocks.
enum SECTOR_LIST_E : u32 { ERASE_LIST = 0, PROGRAM_LIST = 1 };

enum SOCKET_STATE_E : u32 { SOCKET_ENABLED = 1, SOCKET_DISABLED = 4 };

// What the host is doing at the moment.
enum HOST_OP_E : u32 {
    HOST_OP_NONE = 0,
    HOST_OP_PROGRAM = 3,
    HOST_OP_READ = 6,
    HOST_OP_VERIFY = 10,
    HOST_OP_VERIFY_AFTER_READ = 13,
};

inline constexpr u32 kImageSizeParam = 18;  // StringParamGet: the user-data image's size in bytes, in decimal
inline constexpr u32 kByteSwapOption = 8;   // OptionGet: the byte order of 16-bit image words

// The part of the image that the host has ready for one operation. The image holds whole pages, main area
// then spare area, block after block.
struct ImagePageInfo {
    u8* image_p = nullptr;
    u8* image_last_p = nullptr;  // the last valid byte
    u32 image_offset = 0;        // where in the image the buffer starts
    u32 first_block = 0;
    u32 num_blocks = 0;

    // The host's own fields.
    std::array<u8, 2> host_bytes{};
    std::array<u16, 2> host_flags{};
    u8 host_state = 0;
    std::array<u32, 2> host_words{};
    u64 host_tag = 0;
};

// The exception by which an error report leaves. The module may catch it; it counts only if it reaches the host.
struct ProgException {
    u32 code = 0;
};

class ProgAPI {
public:
    // A level of 0 switches a supply off. Levels take effect with the call that has `apply` set.
    virtual void Supply1Set(u16 level, bool apply) = 0;
    virtual void Supply2Set(u16 level, bool apply) = 0;
    virtual void Supply3Set(u16 level, bool apply) = 0;

    virtual volatile u16* PortAAddrGet() = 0;
    virtual volatile u16* GangSktBaseAddrGet() = 0;
    virtual volatile u16* CompareValueAddrGet() = 0;
    virtual volatile u16* CompareMaskAddrGet() = 0;

protected:
    ~ProgAPI() = default;
};

class FlashProgAPI : public ProgAPI {
public:
    virtual void PinLevelSet(PIN_NAME_E pin, PIN_LEVEL_E level) = 0;

    // Nonzero when the operation is to stop.
    virtual int SysEvtChk() = 0;

    virtual void PinConfigure(PIN_NAME_E pin, PIN_KIND_E kind, PIN_LEVEL_E idle_level) = 0;
    virtual void DelayLong(u32 time) = 0;
    virtual void DelayShort(u32 time) = 0;
    virtual const char* StringParamGet(u32 index) = 0;
    virtual bool OptionGet(u32 index) = 0;
    virtual volatile u16* SingleSktBaseAddrGet() = 0;
    virtual void NandPinsAssign(u32 data_pins, PIN_NAME_E we, PIN_NAME_E re, PIN_NAME_E ale, PIN_NAME_E cle) = 0;

    // Fails the DUTs of the mask. An answer of 0 means "stop the job", any other "go on with the rest".
    virtual u8 MisCompare(AlgorithmTypes::DEV_OP_E op, u8 dut_mask, u32 address, u16 expected) = 0;

    virtual bool SectorFlagGet(SECTOR_LIST_E list, u32 sector) = 0;
    virtual void SectorFlagSet(SECTOR_LIST_E list, u32 sector, bool selected) = 0;
    virtual void ModeSet(u32 mode) = 0;

    // Null when the host has no memory left. The contents are undefined.
    virtual void* MemAlloc(u32 bytes) = 0;
    virtual void MemFree(void* memory) = 0;

    // A job setting by name. When the job has none, the answer is false and `*value` is left as it was.
    virtual bool SFValueGet(const char* name, u32* value) = 0;
    virtual bool SFStringGet(const char* name, const char** value) = 0;

    // One message for the operator.
    virtual void EvtLogPost(const char* text) = 0;

    virtual bool PinExists(PIN_NAME_E pin) = 0;

    // Ends the operation: leaves by a ProgException and never returns. `text` may be null.
    virtual void ExceptionThrow(u32 code, u16 line, const char* file, const char* text) = 0;

    // Sockets count from 1 to 4.
    virtual void SocketStateSet(SOCKET_STATE_E state, u32 socket) = 0;

    // Points at a HOST_OP_E.
    virtual const u32* CurrentOpGet() = 0;

    virtual u32 SocketStateGet(u32 socket) = 0;

    // Scratch memory apart from the image, which lasts as long as the algorithm object.
    virtual void ImageBufferGet(ImagePageInfo* info) = 0;

    // Copies image bytes from any offset into the caller's buffer `*buffer`, and answers how many there were.
    virtual u32 ImageDataGet(u32 offset, u8** buffer, u32 length) = 0;

    // Walks over the image: after a reset, each ImagePageNext describes the next range of blocks.
    virtual void ImagePageReset(u32 position) = 0;
    virtual void ImagePageNext(ImagePageInfo* info) = 0;

    virtual volatile u32* FPGARegAddrGet(u32 index) = 0;

    // False while the bad-block scan runs.
    virtual void ScanStateSet(bool idle) = 0;
    virtual void PowerStateSet(bool powered) = 0;

    // Changes of block selection have taken effect by the time this returns.
    virtual void SectorFlagsCommit() = 0;

protected:
    ~FlashProgAPI() = default;
};

}  // namespace nandgang
