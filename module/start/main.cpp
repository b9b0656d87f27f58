/*
 * Gives the start code the algorithm process and its start-up work: the initialisers give LM_Phapi
 * a fresh start and register the schemes; the process runs the algorithm through LmAlgInit, then
 * stops itself.
 */
#include "start/main.h"

#include "frame/LM_Phapi.h"
#include "frame/lm_alg.h"
#include "schemes/registration.h"

namespace nandgang {

os::PROCESS lm_alg_main_ = 0;

const os::ProcessDescriptor zzlm_alg_mainpdb{
    .kind = os::ProcessDescriptor::kProcess,
    .type = os::ProcessDescriptor::kPrioritised,
    .name = "lm_alg_main",
    .entry = lm_alg_main,
    .stack_size = 4000,
    .priority = 13,
    .id = &lm_alg_main_,
};

const u32 __heap_size = 0x1A6E8;  // NOLINT(bugprone-reserved-identifier)

void lm_alg_main() {
    LmAlgInit(AlgoCreate);
    os::stop(os::current_process());
}

void RunModuleInitialisers() {
    LM_Phapi::StartAfresh();
    RegisterAllSchemes();
}

}  // namespace nandgang
