// Adds the flash operations to QXAlgorithm. Each reports that it is not provided until a class replaces it.
#pragma once

#include "frame/QXAlgorithm.h"
#include "frame/report.h"

namespace nandgang {

class FlashAlg : public QXAlgorithm {
public:
    FlashAlg(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORS* sectors, ALGO_TYPE_E kind = ALGO_TYPE_FLASH)
        : QXAlgorithm(parms, pins, kind, PROG_API_TYPE_FLASH), m_pDevSectors(sectors) {}

    void ProgApiPtrSet(ProgAPI* api) override {
        QXAlgorithm::ProgApiPtrSet(api);
        m_pFlashProgAPI = static_cast<FlashProgAPI*>(api);
    }

    void PowerUp() override { NotProvided(); }
    void PowerDown() override { NotProvided(); }

    virtual bool IDCheck() { return NotProvided(false); }
    virtual ALG_RESULT_E BlankCheck() { return NotProvided(ALG_FAIL); }
    virtual ALG_RESULT_E Erase() { return NotProvided(ALG_FAIL); }
    virtual ALG_RESULT_E Program() { return NotProvided(ALG_FAIL); }
    virtual ALG_RESULT_E Protect() { return NotProvided(ALG_FAIL); }
    virtual ALG_RESULT_E Verify() { return NotProvided(ALG_FAIL); }
    virtual const DEVSECTORS* GetDevSectors() { return m_pDevSectors; }
    virtual u32 GetNumSectors() { return m_pDevParms->NumSectors; }
    virtual ALG_RESULT_E Read() { return NotProvided(ALG_FAIL); }
    virtual int Function1(void*, int) { return NotProvided(0); }
    virtual int Function2(void*, int) { return NotProvided(0); }
    virtual int Function3(void*, int) { return NotProvided(0); }
    virtual int Op1(void*, int) { return NotProvided(0); }
    virtual int Op2(void*, int) { return NotProvided(0); }
    virtual int Op3(void*, int) { return NotProvided(0); }
    virtual int EraseBlock(int) { return NotProvided(0); }
    virtual int ProgramBlock(int) { return NotProvided(0); }
    virtual int ProtectBlock(int) { return NotProvided(0); }

protected:
    void ReportNotProvided(const char* source, u16 line) const {
        m_pFlashProgAPI->ExceptionThrow(ERR_NOT_PROVIDED, line, source,
                                        "The algorithm does not provide this operation");
    }

    FlashProgAPI* m_pFlashProgAPI = nullptr;  // the same object as m_pProgAPI
    const DEVSECTORS* m_pDevSectors;

private:
    // `result` is the answer should the host's error report return.
    template <typename Result = int>
    Result NotProvided(Result result = {}, int line = __builtin_LINE()) const {
        ReportNotProvided("include/FlashAlg", static_cast<u16>(line));
        return result;
    }
};

// The base of the kinds ALGO_TYPE_FLASH_EXT1 and ALGO_TYPE_FLASH_EXT2, whose table ends with a destructor.
class FlashAlgExt : public FlashAlg {
public:
    using FlashAlg::FlashAlg;
    virtual ~FlashAlgExt() = default;
};

}  // namespace nandgang
