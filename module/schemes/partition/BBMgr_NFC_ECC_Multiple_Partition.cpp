// The generic partitions behind a flash controller that has its own mark. Bad blocks are filled with zeros, so that
// the controller finds them marked too.
#include "bbm/registry.h"
#include "schemes/partition/BBMgr_GenericMPF.h"

namespace nandgang {
namespace {

class BBMgr_NFC_ECC_Multiple_Parition : public BBMgr_GenericMPF {
public:
    using BBMgr_GenericMPF::BBMgr_GenericMPF;

    void Initialize() override {
        InitializeSelectingData();
        UseMark(NfcMarkProgram(*this));
    }

    int FillBadBlocksWithZeros() override { return 1; }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_NFC_ECC_Multiple_Partition, 129, "NFC MPF", BBMgr_NFC_ECC_Multiple_Parition);

}  // namespace nandgang
