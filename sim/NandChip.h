// A simulated NAND device: its array, the faults that a test gives it, and its records of what was done to it.
// The bus reaches it through its dies, each a command state machine of its own.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ProgAPI.h"
#include "platform/bytes.h"
#include "sim/NandDie.h"

namespace nandgang::sim {

// Sizes are in bytes on either bus.
struct Geometry {
    u32 blocks = 2048;
    u32 pages_per_block = 64;
    u32 main_bytes = 2048;
    u32 spare_bytes = 64;
    u32 bus_bits = 8;
    u32 max_bad_blocks = 40;  // as the data sheet gives it

    u32 WordBytes() const { return bus_bits / 8; }
    u32 PageBytes() const { return main_bytes + spare_bytes; }
    u32 BlockBytes() const { return PageBytes() * pages_per_block; }
    u32 Pages() const { return blocks * pages_per_block; }
    u64 DeviceBytes() const { return u64{blocks} * BlockBytes(); }
    bool operator==(const Geometry&) const = default;
};

struct ChipSpec {
    Geometry geometry;
    u16 maker_id = 0xEC;
    u16 device_id = 0xDA;
    u32 column_cycles = 2;
    u32 row_cycles = 3;
    bool two_cycle_read = true;  // 00h, address, 30h; else the address starts the read, and 50h reads the spare area
    u8 ready_bit = 0x40;
    u32 busy_polls = 2;                 // status reads that find it busy after a read, program, erase or reset
    std::vector<DieSpec> dies;          // empty: a single die on PIN_CE that answers with `device_id`
    bool dies_count_from_zero = false;  // rows count from each die's first block, not from the device's
    std::vector<u8> otp_entry;          // the commands that lead into the OTP area; empty: there is none
    // Programs that one page takes between erases. The device file does not give it; 4 is what data sheets of 2 Gbit
    // SLC chips with 2 KiB pages commonly allow.
    u32 partial_programs = 4;
};

// A mark or a fill clears whole bytes and leaves the rest erased; a page of data has other bytes somewhere.
bool IsMarkOrFill(ConstBytes page);

// How a record of misuse begins that names data in a factory-bad block.
inline constexpr std::string_view kDataInFactoryBadBlock = "data programmed into factory-bad block";

// A page of the array. Blocks are numbered across all dies.
struct PageAddress {
    u32 block = 0;
    u32 page = 0;

    auto operator<=>(const PageAddress&) const = default;  // NOLINT(modernize-use-nullptr): a false alarm
};

// The junk that failed programs and erases leave follows from this seed, and from the order in which chips are
// made after it. Each test seeds it from its name.
void SeedJunk(u64 seed);

struct Fault {
    enum class On { Read, Program, Erase };
    enum class Effect {
        Fails,        // a program or erase leaves junk and sets the status's fail bit; a read gives flipped bits
        DoesNothing,  // changes nothing and reports success; a read gives what the page register held before
        StaysBusy,    // until the next reset
    };

    On on = On::Program;
    Effect effect = Effect::Fails;
    u32 block = 0;
    std::optional<u32> page;  // none: every page of the block. An erase ignores it.
    u32 spared = 0;           // that many operations succeed before the fault shows
};

class NandChip {
public:
    explicit NandChip(ChipSpec model = {});
    NandChip(const NandChip&) = delete;
    NandChip& operator=(const NandChip&) = delete;

    const ChipSpec& Model() const { return m_model; }
    std::span<NandDie> Dies() { return m_dies; }

    // Direct access, past the bus, the faults and the records. A page is main then spare, 16-bit words high byte
    // first; a view lasts until the page next changes. A place outside the array throws std::out_of_range.
    ConstBytes Page(u32 block, u32 page) const;
    bool IsPageErased(u32 block, u32 page) const;
    void SetPage(u32 block, u32 page, ConstBytes data);  // what `data` does not cover is erased
    void SetByte(u32 block, u32 page, u32 offset, u8 value);
    void MarkFactoryBad(u32 block);                                 // pages 0 and 1 hold 0x00 throughout
    void MarkFactoryBad(u32 block, u32 page, u32 offset, u8 mark);  // a mark of one byte in an otherwise erased block
    std::vector<PageAddress> WrittenPages() const;                  // all that are not erased, in order
    u64 WrittenBytes() const { return u64{WrittenPages().size()} * m_model.geometry.PageBytes(); }
    ConstBytes OtpPage(u32 block, u32 page) const;
    void SetOtpPage(u32 block, u32 page, ConstBytes data);

    void Inject(const Fault& fault) { m_faults.push_back(fault); }
    // Every later program of the page leaves these bits of the byte at `offset` wrong.
    void FlipBits(u32 block, u32 page, u32 offset, u8 bits) { m_weak_bits.push_back({{block, page}, offset, bits}); }
    void SetId(u16 maker_id, u16 device_id);
    // From now on no die gets ready again, not even by a reset.
    void Hang();

    // What no algorithm may do to a chip, a line each. Only the first few are kept. Besides what the bus and the
    // command set forbid, these are: a program of a page below one that was programmed since the block's erase, more
    // programs of one page between erases than `partial_programs`, and a program of a factory-bad block with anything
    // but bytes of 00h and FFh, which is all that marks and fills hold.
    const std::vector<std::string>& Misuse() const { return m_misuse; }
    u64 MisuseCount() const { return m_misuse_count; }  // kept or not
    [[gnu::format(printf, 2, 3)]] void RecordMisuse(const char* format, ...);

    // Pages that were programmed again with other data, with no erase in between.
    const std::vector<PageAddress>& Overwrites() const { return m_overwrites; }
    // The page programs and the erases that the block was sent, whatever came of them.
    u32 ProgramCount(u32 block) const { return m_blocks.at(block).programs; }
    u32 EraseCount(u32 block) const { return m_blocks.at(block).erases; }

private:
    friend class NandDie;

    struct StoredPage {
        std::unique_ptr<u8[]> bytes;  // null while the page is erased
        u32 programs = 0;             // since the block's erase
    };
    struct Block {
        std::vector<StoredPage> pages;  // empty while the block is erased
        std::optional<u32> top_page;    // the highest page programmed since the erase
        bool factory_bad = false;
        u32 programs = 0;
        u32 erases = 0;
    };
    struct WeakBits {
        PageAddress at;
        u32 offset;
        u8 bits;
    };

    // The array's operations, as a die runs them. Each answers with the fault that struck, if one did.
    std::optional<Fault::Effect> Strike(Fault::On on, PageAddress at);
    std::optional<Fault::Effect> Program(PageAddress at, ConstBytes data);
    std::optional<Fault::Effect> Erase(u32 block);
    void ProgramOtp(PageAddress at, ConstBytes data) { ClearBits(m_otp[at], data); }

    void CheckProgramRules(PageAddress at, const StoredPage& stored, ConstBytes data);
    u64 NextJunk();
    void FillWithJunk(StoredPage& stored);
    void FlipABitOfEachByte(Bytes data);
    void CheckPlace(u32 block, u32 page) const;
    StoredPage& Stored(u32 block, u32 page);
    ConstBytes View(const StoredPage& stored) const;
    void Assign(StoredPage& stored, ConstBytes data) const;
    void ClearBits(StoredPage& stored, ConstBytes data) const;

    ChipSpec m_model;
    std::vector<u8> m_erased_page;
    std::vector<Block> m_blocks;
    std::map<PageAddress, StoredPage> m_otp;
    std::vector<NandDie> m_dies;
    std::vector<Fault> m_faults;
    std::vector<WeakBits> m_weak_bits;
    std::vector<std::string> m_misuse;
    u64 m_misuse_count = 0;
    std::vector<PageAddress> m_overwrites;
    u64 m_junk_state;
};

}  // namespace nandgang::sim
