#include "schemes/skip/VoicemateScheme.h"

#include "ecc/hamming_3b256.h"
#include "schemes/reports.h"

namespace nandgang {
namespace {

constexpr u32 kAddressBytes = 4;
constexpr u32 kNoAddress = 0xFFFFFFFF;

// A region with a table has the addresses, their codes, and then what they point at.
constexpr u32 kRegionDataBlock = 2;

// The management page, page 0 of logical blocks 0 and 65:
//
// bytes    content
// 0-9      "Voicemate2"
// 10-      addresses of the zones and regions
// 124-127  code of bytes 0-127, with these four taken as 0xFF
// 128-     six addresses for each group
// 252-255  code of bytes 128-255, likewise
// 256-     addresses of the bad blocks
constexpr u32 kPieceBytes = 128;
constexpr u32 kCodeOffsetInPiece = 124;
constexpr u32 kBadBlocksOffset = 2 * kPieceBytes;

void Store_ECC_Into_Managment_Block(PageWriter& page, u32 start) {
    page.At(start + kCodeOffsetInPiece).Copy(tools_calculate_ecc(page.Sector<kPieceBytes>(start)));
}

EccCode<4> CodeOfAddress(u32 address) {
    std::array<u8, kAddressBytes> bytes{};
    StoreBe32(bytes, 0, address);
    return tools_calculate_ecc(EccBlock<kAddressBytes>(bytes));
}

}  // namespace

void VoicemateScheme::Initialize() {
    m_plan = ReadPlan();
    RequireGeometry(m_dev_blocks >= m_plan.LeastBlocks(), Message("at least %u blocks", m_plan.LeastBlocks()).Text());
    RequireGeometry(m_page_sz_bytes % kAddressBytes == 0, "pages of a multiple of 4 bytes");
    StageTables();
    Select({VoicematePlan::kFirstRegionBlock, 1}, Selection::Program);
    CommitSelection();
    BadBlockMgr::Initialize();
}

void VoicemateScheme::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    for (u32 dut : kDuts) {
        const VoicemateZones::Place place = Zones(dut).PlaceOf(logical);
        phys[dut] = place.is_own ? place.block : kNoBlock;
    }
}

ServedPage VoicemateScheme::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    if (page == 0 && (blk == 0 || blk == VoicematePlan::kFirstRegionBlock)) return m_management_page.Serve();
    if (const AddressTable* table = TableOf(blk)) return ServeTablePage(*table, blk, page);
    return BadBlockMgr::PageDataGet(blk, page, info);
}

// What the device's tables say of its own blocks is turned back into what the image says, once the page is in: at
// the next request, or at the end of the range. So a verify after the read, and a copy, patch them as for the image.
// A page of a range that was broken off lies in a buffer that is gone.
Bytes VoicemateScheme::PageDataGetRead(u32 blk, u32 page, ImagePageInfo& info) {
    if (const auto read = m_read_page.Arrived(info)) RestoreReadPage(*read);
    const Bytes bytes = BadBlockMgr::PageDataGetRead(blk, page, info);
    if (TableOf(blk) != nullptr && !bytes.empty()) m_read_page.Hold({blk, page, bytes, info});
    return bytes;
}

VoicemateScheme::AddressTable* VoicemateScheme::TableOf(u32 blk) {
    for (AddressTable& table : std::span(m_tables).first(m_table_count)) {
        if (blk == table.addresses_block || blk == table.codes_block) return &table;
    }
    return nullptr;
}

ConstBytes VoicemateScheme::PageOf(ConstBytes block, u32 page) const {
    return PageReader(*this, block).Span(page * m_page_sz_bytes, m_page_sz_bytes);
}

void VoicemateScheme::StageTables() {
    m_table_count = 0;
    u32 block = VoicematePlan::kFirstRegionBlock;
    for (u32 region = 0; region < m_plan.region_sizes.size(); block += m_plan.region_sizes[region++]) {
        if (m_plan.region_sizes[region] > kRegionDataBlock) StageTable(block, block + 1, region);
    }

    // A group's first pair has its codes in the second pair, and its body starts with a table and its codes.
    for (u32 group = 0; group < m_plan.groups; ++group) {
        const u32 head = m_plan.GroupStart(group, m_dev_blocks);
        const u32 body = head + VoicematePlan::kGroupHeadBlocks;
        StageTable(head, head + 2, std::nullopt);
        StageTable(head + 1, head + 3, std::nullopt);
        StageTable(body, body + 1, std::nullopt);
    }
}

void VoicemateScheme::StageTable(u32 addresses_block, u32 codes_block, std::optional<u32> region) {
    const auto copy_of = [this](u32 block) {
        HostArray<u8> copy(Host(), ImageOffset(1));
        CopyFromImage(ImageOffset(block), copy);
        return copy;
    };
    AddressTable& table = m_tables[m_table_count++];
    table = {addresses_block, codes_block, region, copy_of(addresses_block), copy_of(codes_block)};
    if (!region) CheckAddresses(table);
}

void VoicemateScheme::CheckAddresses(const AddressTable& table) const {
    for (u32 offset = 0; offset < table.addresses.size(); offset += kAddressBytes) {
        const u32 address = LoadBe32(table.addresses, offset);
        if (address == kNoAddress || BlockAt(address) < m_dev_blocks) continue;
        RaiseError(ERR_DATA, "The address table in image block %u names block %u, beyond the device",
                   table.addresses_block, BlockAt(address));
    }
}

// An address that stays as it is keeps the code that the image has for it.
ServedPage VoicemateScheme::ServeTablePage(const AddressTable& table, u32 blk, u32 page) {
    const ConstBytes addresses = PageOf(table.addresses, page);
    const bool serves_codes = blk == table.codes_block;

    return m_table_page.ServeOverlaid(serves_codes ? PageOf(table.codes, page) : addresses, [&](u32 dut, Bytes copy) {
        PageWriter writer(*this, copy, ByteOrder::Big);
        for (u32 offset = 0; offset < addresses.size(); offset += kAddressBytes) {
            const u32 address = LoadBe32(addresses, offset);
            const u32 moved = MovedAddress(table, dut, address);
            if (moved == address) continue;
            if (serves_codes) {
                writer.At(offset).Copy(CodeOfAddress(moved));
            } else {
                writer.At(offset).U32(moved);
            }
        }
    });
}

u32 VoicemateScheme::MovedAddress(const AddressTable& table, u32 dut, u32 address) const {
    if (address == kNoAddress) return address;
    const VoicemateZones zones = Zones(dut);
    const u32 block =
        table.region ? zones.Region(*table.region).first + kRegionDataBlock : zones.PlaceOf(BlockAt(address)).block;
    return AddressOf(block) + address % AddressOf(1);
}

// The page takes the place of the staged one, as the image that the host now has holds it.
void VoicemateScheme::RestoreReadPage(const ArrivingReadPage::Page& read) {
    AddressTable& table = *TableOf(read.block);
    if (read.block == table.codes_block) return RestoreReadCodes(table, read);

    const u32 dut = DutBeingRead();
    PageWriter writer(*this, read.bytes, ByteOrder::Big);
    for (u32 offset = 0; offset < read.bytes.size(); offset += kAddressBytes) {
        writer.At(offset).U32(UnmovedAddress(table, dut, LoadBe32(read.bytes, offset)));
    }
    PageWriter(*this, table.addresses).At(read.page * m_page_sz_bytes).Copy(read.bytes);
    table.read_range = read.range.image_p;
    table.read_range_offset = read.range.image_offset;
}

// The addresses block comes first, so its page is the image's already. An address that the device has in place
// kept the code that the image has for it, while one that was moved onto it got the code of where it points: so
// where the device holds another code there, the image had the device's address itself, and gets it back, also in
// the host's page when this range holds it.
void VoicemateScheme::RestoreReadCodes(AddressTable& table, const ArrivingReadPage::Page& read) {
    const u32 dut = DutBeingRead();
    const Bytes addresses = Bytes(table.addresses).subspan(read.page * m_page_sz_bytes, m_page_sz_bytes);
    const bool range_holds_addresses =
        table.read_range == read.range.image_p && table.read_range_offset == read.range.image_offset;
    const Bytes read_addresses =
        range_holds_addresses ? BufferedPage(table.addresses_block, read.page, read.range) : Bytes{};

    PageWriter writer(*this, read.bytes, ByteOrder::Big);
    for (u32 offset = 0; offset < read.bytes.size(); offset += kAddressBytes) {
        const u32 address = LoadBe32(addresses, offset);
        const u32 moved = MovedAddress(table, dut, address);
        if (moved == address) continue;
        const EccCode<4> code = CodeOfAddress(moved);
        const bool holds_code = std::equal(code.begin(), code.end(), read.bytes.begin() + offset);
        if (holds_code || MovedAddress(table, dut, moved) != moved) {
            writer.At(offset).Copy(CodeOfAddress(address));
            continue;
        }
        StoreBe32(addresses, offset, moved);
        if (!read_addresses.empty()) StoreBe32(read_addresses, offset, moved);
    }
    PageWriter(*this, table.codes).At(read.page * m_page_sz_bytes).Copy(read.bytes);
}

// The address in the image that MovedAddress turns into this one; the address itself where there is none.
u32 VoicemateScheme::UnmovedAddress(const AddressTable& table, u32 dut, u32 address) {
    if (address == kNoAddress || BlockAt(address) >= m_dev_blocks) return address;
    const u32 block = table.region ? table.addresses_block + kRegionDataBlock : LogicalBlockAt(dut, BlockAt(address));
    if (block == kNoBlock) return address;
    const u32 unmoved = AddressOf(block) + address % AddressOf(1);
    return MovedAddress(table, dut, unmoved) == address ? unmoved : address;
}

// A block that stays in place holds itself; another holds the first logical block that is moved onto it.
u32 VoicemateScheme::LogicalBlockAt(u32 dut, u32 block) {
    if (m_logical_blocks.empty() || m_logical_dut != dut) {
        m_logical_blocks = HostArray<u32>(Host(), m_dev_blocks, kNoBlock);
        m_logical_dut = dut;
        const VoicemateZones zones = Zones(dut);
        for (u32 logical = 0; logical < m_dev_blocks; ++logical) {
            if (zones.PlaceOf(logical).block == logical) m_logical_blocks[logical] = logical;
        }
        for (u32 logical = 0; logical < m_dev_blocks; ++logical) {
            const u32 place = zones.PlaceOf(logical).block;
            if (place < m_dev_blocks && m_logical_blocks[place] == kNoBlock) m_logical_blocks[place] = logical;
        }
    }
    return m_logical_blocks[block];
}

void VoicemateScheme::PrepareDevice(u32 dut) {
    m_logical_blocks = {};
    m_read_page.Drop();
    for (AddressTable& table : m_tables) table.read_range = nullptr;
    if (!CheckListRoom(*this, dut, (m_page_sz_bytes - kBadBlocksOffset) / kAddressBytes)) return;
    if (!Zones(dut).RegionsFit()) {
        return FailDut(dut, "Bad blocks push a region out of its zone on Skt%u", SocketOfDut(dut));
    }

    PageWriter page(*this, m_management_page.Fresh(dut), ByteOrder::Big);
    WriteZoneSlots(dut, page.Text("Voicemate2"));
    Store_ECC_Into_Managment_Block(page, 0);
    WriteGroupSlots(dut, page);
    Store_ECC_Into_Managment_Block(page, kPieceBytes);
    for (const BB_LIST_ENTRY& bad : BadBlocks(dut)) page.U32(AddressOf(bad.block));
    CheckListClearOfMark(*this, dut, m_management_page.Page(dut), {kBadBlocksOffset, kAddressBytes}, {0, 1});
}

void VoicemateScheme::WriteZoneSlots(u32 dut, PageWriter& page) const {
    const BadBlockList& bad_blocks = BadBlocks(dut);
    const auto slot = [&](u32 block) { page.U32(AddressOf(block)); };
    slot(bad_blocks.NextGood(1));
    slot(VoicematePlan::kFirstRegionBlock);

    BlockRange region;
    for (u32 index = 0; index < m_plan.region_sizes.size(); ++index) {
        region = Zones(dut).Region(index);
        slot(region.first);
        if (region.count > 1) slot(region.End());
    }
    slot(region.End());  // where the unused rest of the zone begins

    const auto& [first, second, third] = m_plan.zone_starts;
    for (u32 block : {first, bad_blocks.NextGood(first), second, bad_blocks.NextGood(second), third}) slot(block);
    if (m_plan.tail_blocks == 0) return;
    slot(m_dev_blocks - m_plan.tail_blocks);
    slot(m_dev_blocks);
}

void VoicemateScheme::WriteGroupSlots(u32 dut, PageWriter& page) const {
    const VoicemateZones zones = Zones(dut);
    for (u32 group = 0; group < m_plan.groups; ++group) {
        const BlockRange body = zones.GroupBody(group);
        const u32 table = BadBlocks(dut).NextGood(body.first);
        const u32 codes = BadBlocks(dut).NextGood(table + 1);
        page.U32(AddressOf(zones.GroupRegion(group, 0).first)).U32(AddressOf(zones.GroupRegion(group, 1).first));
        for (u32 block : {body.first, table, codes, body.End()}) page.U32(AddressOf(block));
    }
}

}  // namespace nandgang
