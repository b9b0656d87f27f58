// A flash algorithm with all three views. The host reaches the other two by casting the QXAlgorithm that it
// holds down to this class.
#pragma once

#include "frame/Alg64.h"
#include "frame/AlgImagePaging.h"
#include "frame/FlashAlg.h"

namespace nandgang {

class FlashAlg64 : public AlgImagePaging, public FlashAlg, public Alg64 {
public:
    // A device has either `sectors` or `groups`.
    FlashAlg64(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORS* sectors, ALGO_TYPE_E kind,
               const DEVSECTORGROUPS* groups = nullptr, const DEVPARMS_64* parms64 = nullptr)
        : FlashAlg(parms, pins, sectors, kind), Alg64(groups, parms64) {}

    using FlashAlg::Program;
    using FlashAlg::Read;
    using FlashAlg::Verify;

    ALG_RESULT_E Program(ImagePageInfo&) override { return NotProvided(ALG_FAIL); }
    ALG_RESULT_E Verify(ImagePageInfo&) override { return NotProvided(ALG_FAIL); }
    ALG_RESULT_E VerifySecProt() override { return NotProvided(ALG_FAIL); }
    ALG_RESULT_E Read(ImagePageInfo&) override { return NotProvided(ALG_FAIL); }
    virtual ALG_RESULT_E ReadSecProt() { return NotProvided(ALG_FAIL); }

    void PowerUp() override { NotProvided(); }
    void PowerDown() override { NotProvided(); }
    bool IDCheck() override { return NotProvided(false); }
    ALG_RESULT_E BlankCheck() override { return NotProvided(ALG_FAIL); }
    ALG_RESULT_E Erase() override { return NotProvided(ALG_FAIL); }
    ALG_RESULT_E Protect() override { return NotProvided(ALG_FAIL); }
    int Function1(void*, int) override { return NotProvided(0); }
    int Function2(void*, int) override { return NotProvided(0); }
    int Function3(void*, int) override { return NotProvided(0); }
    int Op1(void*, int) override { return NotProvided(0); }
    int Op2(void*, int) override { return NotProvided(0); }
    int Op3(void*, int) override { return NotProvided(0); }
    int EraseBlock(int) override { return NotProvided(0); }
    int ProgramBlock(int) override { return NotProvided(0); }
    int ProtectBlock(int) override { return NotProvided(0); }

protected:
    // Where a sector lies in the image, by whichever table the device has. Both 0 beyond the table.
    SectorExtent SectorExtentGet(u32 sector) const {
        if (m_pDevSectors == nullptr) return FindSector(m_pDevSectorGroups, sector);
        if (sector >= m_pDevParms->NumSectors) return {};
        const DEVSECTORS& entry = m_pDevSectors[sector];
        return {entry.SectorStart, entry.SectorEnd - entry.SectorStart + 1};
    }

private:
    template <typename Result = int>
    Result NotProvided(Result result = {}, int line = __builtin_LINE()) const {
        ReportNotProvided("include/FlashAlg64", static_cast<u16>(line));
        return result;
    }
};

}  // namespace nandgang
