// Skipping, with some pages of image block 0 giving way to a table that each device gets for itself.
#pragma once

#include "bbm/BBMgr_Skip.h"
#include "bbm/pages.h"

namespace nandgang {

class BlockZeroTableScheme : public SkipScheme {
public:
    using SkipScheme::SkipScheme;

    void Initialize() override;
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;

protected:
    struct PageRange {
        u32 first;
        u32 count = 1;
    };

    BlockZeroTableScheme(const SchemeArgs& args, const char* no_memory)
        : SkipScheme(args), m_table_image(*this, 1, no_memory) {}

    virtual PageRange TablePages() = 0;

    // Whether the table is laid over the image's page rather than over a blank one.
    virtual bool KeepsImageData(u32 /*page*/) const { return false; }

    // Called at each request of the page, for empty and failed sockets too.
    virtual void WriteTablePage(u32 dut, u32 page, Bytes bytes) = 0;

private:
    DutPages m_table_image{*this};
};

}  // namespace nandgang
