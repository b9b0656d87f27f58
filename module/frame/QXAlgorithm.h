// The root of every algorithm, and the view of it that the host holds. The host calls the virtual operations
// by their position, so their order is fixed and there is no virtual destructor: see AlgorithmDestruct.
#pragma once

#include "frame/DeviceRecords.h"
#include "platform/ProgAPI.h"

namespace nandgang {

enum PROG_API_TYPE_E : u32 { PROG_API_TYPE_PROG = 1, PROG_API_TYPE_FLASH = 2 };

enum ALG_RESULT_E : u32 {
    ALG_PASS = 0,
    ALG_ABORTED = 1,  // the host asked to stop
    ALG_FAIL = 2,
    ALG_BLANKCHECK_FAIL = 3,
    ALG_PROGRAM_FAIL = 6,
    ALG_ERASE_FAIL = 10,
    ALG_VERIFY_FAIL = 11,
    ALG_READ_FAIL = 12,
};

class QXAlgorithm : public AlgorithmTypes {
public:
    QXAlgorithm(DEVPARMS* parms, const DEVPINS* pins, ALGO_TYPE_E kind = ALGO_TYPE_ALGORITHM,
                PROG_API_TYPE_E api_kind = PROG_API_TYPE_PROG);
    QXAlgorithm(const QXAlgorithm&) = delete;
    QXAlgorithm& operator=(const QXAlgorithm&) = delete;

    virtual void ProgApiPtrSet(ProgAPI* api);

    // Does nothing until the host interface is set.
    virtual void Initialize();

    virtual DEVPARMS* GetDevParms() { return m_pDevParms; }
    virtual const DEVPINS* GetDevPins() { return m_pDevPins; }
    virtual u32 AlgoTypeGet() { return m_AlgoType; }
    virtual PROG_API_TYPE_E APITypeGet() { return m_APIType; }
    virtual void PowerUp();
    virtual void PowerDown();

    // Destroys an object in the way that its kind asks for, and leaves one of any other kind alone.
    static void AlgorithmDestruct(QXAlgorithm* algorithm);

protected:
    static constexpr u32 kAlgoKindMask = 0xFFFF;

    ProgAPI* m_pProgAPI = nullptr;
    DEVPARMS* m_pDevParms;
    const DEVPINS* m_pDevPins;
    u32 m_AlgoType;  // an ALGO_TYPE_E, with ALGO_TYPE_IN_ALIGNED_BUF where that applies
    PROG_API_TYPE_E m_APIType;
    volatile u16* m_pPortA1 = nullptr;
    volatile u16* m_pPortB1 = nullptr;
    volatile u16* m_pPortA2 = nullptr;
    volatile u16* m_pPortB2 = nullptr;
    volatile u16* m_pPortA3 = nullptr;
    volatile u16* m_pPortB3 = nullptr;
    volatile u16* m_pCompareValue = nullptr;
    volatile u16* m_pCompareMask = nullptr;  // set bits are left out of the comparison

private:
    void SetSupplies(u16 level1, u16 level2, u16 level3);
};

}  // namespace nandgang
