/*
 * Holds the state that the algorithms share: device records, host interface and port pointers.
 * ProgApiPtrSet has to come first, since Initialize copies its addresses from that interface and
 * PowerUp and PowerDown call through it. AlgorithmDestruct picks the way of deletion by kind, in
 * place of a virtual destructor.
 */
#include "frame/QXAlgorithm.h"

#include "frame/FlashAlg64.h"
#include "frame/LM_Phapi.h"
#include "platform/os.h"

namespace nandgang {

QXAlgorithm::QXAlgorithm(DEVPARMS* parms, const DEVPINS* pins, ALGO_TYPE_E kind, PROG_API_TYPE_E api_kind)
    : m_pDevParms(parms), m_pDevPins(pins), m_AlgoType(kind), m_APIType(api_kind) {
    os::dbgprintf("QXAlgorithm Constructed\n");
}

void QXAlgorithm::ProgApiPtrSet(ProgAPI* api) {
    m_pProgAPI = api;
    // The kind given at construction decides this cast, so an algorithm of PROG_API_TYPE_FLASH
    // must be handed a FlashProgAPI.
    if (APITypeGet() == PROG_API_TYPE_FLASH) LM_Phapi::LMRegisterAPI(static_cast<FlashProgAPI*>(api));
}

void QXAlgorithm::Initialize() {
    if (m_pProgAPI == nullptr) return;
    m_pPortA1 = m_pPortA2 = m_pPortA3 = m_pProgAPI->PortAAddrGet();
    m_pPortB1 = m_pPortB2 = m_pPortB3 = m_pProgAPI->GangSktBaseAddrGet();
    m_pCompareValue = m_pProgAPI->CompareValueAddrGet();
    m_pCompareMask = m_pProgAPI->CompareMaskAddrGet();
    os::dbgprintf("QXAlgorithm Initialized\n");
}

void QXAlgorithm::PowerUp() {
    SetSupplies(m_pDevParms->Supply1Level, m_pDevParms->Supply2Level, m_pDevParms->Supply3Level);
}

void QXAlgorithm::PowerDown() {
    SetSupplies(0, 0, 0);
}

void QXAlgorithm::SetSupplies(u16 level1, u16 level2, u16 level3) {
    m_pProgAPI->Supply1Set(level1, true);
    m_pProgAPI->Supply2Set(level2, true);
    m_pProgAPI->Supply3Set(level3, true);
}

void QXAlgorithm::AlgorithmDestruct(QXAlgorithm* algorithm) {
    if (algorithm == nullptr) return;
    switch (algorithm->AlgoTypeGet()) {
        case ALGO_TYPE_FLASH_EXT1:
        case ALGO_TYPE_FLASH_EXT2: delete static_cast<FlashAlgExt*>(algorithm); break;
        case ALGO_TYPE_STDNAND:
        case ALGO_TYPE_FLASH64_EXT2:
        case ALGO_TYPE_FLASH64_EXT3:
            if ((algorithm->m_AlgoType & ALGO_TYPE_IN_ALIGNED_BUF) != 0) {
                os::dbgprintf("QXAlg Destruct: manual delete from LM_Phapi buffer\n");
                auto* object = static_cast<FlashAlg64*>(algorithm);
                // The storage came from the LM_Phapi buffer, so delete would give it to the wrong
                // allocator. The destructor runs by hand, and before the memory is freed.
                object->~FlashAlg64();
                LM_Phapi::AlignedBufFree(object);
                break;
            }
            [[fallthrough]];
        case ALGO_TYPE_FLASH64_EXT1: delete static_cast<FlashAlg64*>(algorithm); break;
        default: break;
    }
}

}  // namespace nandgang
