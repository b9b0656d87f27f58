// The Voicemate2 formats: zones (VoicemateZones.h), a management page that says where they begin on each device,
// and tables of addresses in the image, which are made to point at each device's own blocks. An address counts the
// bytes of the main areas, in 32 bits, big-endian.
#pragma once

#include "bbm/BBMgr_Skip.h"
#include "bbm/pages.h"
#include "schemes/skip/VoicemateZones.h"

namespace nandgang {

class VoicemateScheme : public BBMgr_Skip {
public:
    static constexpr u32 kMostGroups = 5;

    using BBMgr_Skip::BBMgr_Skip;

    void Initialize() override;
    void NewImageDataNotify() override {
        if (const auto read = m_read_page.Arrived()) RestoreReadPage(*read);
    }
    u32 NumBlocksProgGet() override { return m_dev_blocks; }
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;
    Bytes PageDataGetRead(u32 blk, u32 page, ImagePageInfo& info) override;

protected:
    virtual VoicematePlan ReadPlan() const = 0;

private:
    // An image block full of addresses, 0xFFFFFFFF for none, and the one with their codes at the same offsets.
    struct AddressTable {
        u32 addresses_block = 0;
        u32 codes_block = 0;

        // For the table of a region, that region: all its addresses point into the block after its codes.
        std::optional<u32> region;

        HostArray<u8> addresses;
        HostArray<u8> codes;

        // The range of the read that last gave back pages of the addresses, while its buffer holds them.
        const u8* read_range = nullptr;
        u32 read_range_offset = 0;
    };

    void PrepareDevice(u32 dut) override;

    VoicemateZones Zones(u32 dut) const { return {m_plan, m_dev_blocks, BadBlocks(dut)}; }
    u32 AddressOf(u32 block) const { return block * m_pages_per_block * m_mainarea_sz_bytes; }
    u32 BlockAt(u32 address) const { return address / AddressOf(1); }

    void StageTables();
    void StageTable(u32 addresses_block, u32 codes_block, std::optional<u32> region);
    void CheckAddresses(const AddressTable& table) const;
    AddressTable* TableOf(u32 blk);
    ConstBytes PageOf(ConstBytes block, u32 page) const;
    ServedPage ServeTablePage(const AddressTable& table, u32 blk, u32 page);
    u32 MovedAddress(const AddressTable& table, u32 dut, u32 address) const;

    void RestoreReadPage(const ArrivingReadPage::Page& read);
    void RestoreReadCodes(AddressTable& table, const ArrivingReadPage::Page& read);
    u32 UnmovedAddress(const AddressTable& table, u32 dut, u32 address);
    u32 LogicalBlockAt(u32 dut, u32 block);

    void WriteZoneSlots(u32 dut, PageWriter& page) const;
    void WriteGroupSlots(u32 dut, PageWriter& page) const;

    VoicematePlan m_plan;
    DutPages m_management_page{*this};
    DutPages m_table_page{*this};

    // Up to two tables of regions, and three in each group.
    std::array<AddressTable, 2 + 3 * kMostGroups> m_tables;
    u32 m_table_count = 0;

    // A page of a table that a read has brought, where the tables are to be as the image has them.
    ArrivingReadPage m_read_page;
    // For each block of the DUT being read, the logical block that it holds; built at the first need.
    HostArray<u32> m_logical_blocks;
    u32 m_logical_dut = 0;
};

}  // namespace nandgang
