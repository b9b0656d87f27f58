/*
 * Tests the base classes of the algorithms: the supply calls, the defaults of the operations and
 * the destruction by kind. Results are read from the debug text the rig gathers, from the calls
 * the host logs and from error reports that ReportOf turns into strings. BareAlgorithm overrides
 * no operation, so the defaults show through it, and the line its destructor writes proves that
 * the destructor ran.
 */
#include <functional>

#include "FrameTest.h"

namespace nandgang::test {
namespace {

using AlgorithmClasses = FrameTest;
using enum AlgorithmTypes::ALGO_TYPE_E;

TEST_F(AlgorithmClasses, APlainAlgorithmSwitchesTheSuppliesAndRegistersNoHost) {
    QXAlgorithm algorithm(&parms, nullptr);
    algorithm.Initialize();
    EXPECT_EQ(TakeDebug(), "QXAlgorithm Constructed\n");

    // Without a host, Initialize added nothing to the constructor's line; its own line appears
    // once a host is set.
    algorithm.ProgApiPtrSet(&host);
    algorithm.Initialize();
    EXPECT_EQ(TakeDebug(), "QXAlgorithm Initialized\n");
    EXPECT_EQ(LM_Phapi::m_flashapi_p, nullptr);

    host.Script().trace_calls = true;
    algorithm.PowerUp();
    algorithm.PowerDown();
    EXPECT_THAT(host.Log().calls, testing::ElementsAre("Supply1Set 330 1", "Supply2Set 800 1", "Supply3Set 300 1",
                                                       "Supply1Set 0 1", "Supply2Set 0 1", "Supply3Set 0 1"));
}

TEST_F(AlgorithmClasses, WhatIsNotProvidedIsReportedByTheClassThatHasTheDefault) {
    FlashAlg flash(&parms, nullptr, nullptr);
    BareAlgorithm wide(&parms, ALGO_TYPE_STDNAND);
    flash.ProgApiPtrSet(&host);
    wide.ProgApiPtrSet(&host);

    const auto expect_report = [](const char* source, auto operation, auto& object, auto... arguments) {
        EXPECT_EQ(ReportOf([&] { std::invoke(operation, object, arguments...); }),
                  std::string("33 ") + source + ": The algorithm does not provide this operation");
    };
    // A pointer to a virtual member dispatches on the object, so one FlashAlg pointer also reaches
    // the defaults of FlashAlg64, and the source in the report tells which class answered.
    const auto expect_from_both = [&](auto operation, auto... arguments) {
        expect_report("include/FlashAlg", operation, flash, arguments...);
        expect_report("include/FlashAlg64", operation, wide, arguments...);
    };
    expect_from_both(&FlashAlg::IDCheck);
    for (auto operation : {&FlashAlg::PowerUp, &FlashAlg::PowerDown}) expect_from_both(operation);
    for (auto operation : {&FlashAlg::BlankCheck, &FlashAlg::Erase, &FlashAlg::Protect}) expect_from_both(operation);
    for (auto operation : {&FlashAlg::EraseBlock, &FlashAlg::ProgramBlock, &FlashAlg::ProtectBlock}) {
        expect_from_both(operation, 0);
    }
    for (auto operation : {&FlashAlg::Function1, &FlashAlg::Function2, &FlashAlg::Function3, &FlashAlg::Op1,
                           &FlashAlg::Op2, &FlashAlg::Op3}) {
        expect_from_both(operation, nullptr, 0);
    }

    // The forms without an argument still answer from FlashAlg on the wide object; FlashAlg64
    // answers for those that take an ImagePageInfo.
    for (auto operation : {&FlashAlg::Program, &FlashAlg::Verify, &FlashAlg::Read}) {
        expect_report("include/FlashAlg", operation, wide);
    }
    for (auto operation : {&AlgImagePaging::Program, &AlgImagePaging::Verify, &AlgImagePaging::Read}) {
        expect_report("include/FlashAlg64", operation, wide, ImagePageInfo{});
    }
    for (auto operation : {&FlashAlg64::VerifySecProt, &FlashAlg64::ReadSecProt}) {
        expect_report("include/FlashAlg64", operation, wide);
    }
}

TEST_F(AlgorithmClasses, OnlyImagePagingIsSupported) {
    BareAlgorithm algorithm(&parms, ALGO_TYPE_STDNAND);
    EXPECT_TRUE(algorithm.IsSupported(AlgorithmTypes::ALG_SUPPORT_IMAGE_PAGING, nullptr));

    // Starts as non-null, so that the null seen afterwards must have been written by the refused
    // query.
    void* out = &algorithm;
    EXPECT_FALSE(algorithm.IsSupported(AlgorithmTypes::ALG_SUPPORT_QUERY_E{1}, &out));
    EXPECT_EQ(out, nullptr);
}

// The sanitizers see whether the storage is released, and released rightly.
TEST_F(AlgorithmClasses, AnObjectIsDestroyedAsItsKindAsks) {
    constexpr u32 kInBuffer = AlgorithmTypes::ALGO_TYPE_IN_ALIGNED_BUF;
    const auto destruct = [this](QXAlgorithm* algorithm) {
        TakeDebug();
        QXAlgorithm::AlgorithmDestruct(algorithm);
        return TakeDebug();
    };

    for (auto kind : {ALGO_TYPE_STDNAND, ALGO_TYPE_FLASH64_EXT2, ALGO_TYPE_FLASH64_EXT3}) {
        // The block is taken before the heap object is destroyed: the count staying at 1 shows
        // that this route leaves the buffer alone, and its drop to 0 that the second route gives
        // the block back.
        void* block = LM_Phapi::AlignedBufGet(ModuleBufferSize(sizeof(BareAlgorithm)));
        EXPECT_EQ(destruct(new BareAlgorithm(&parms, kind)), "destroyed\n");
        EXPECT_EQ(pPSCurPtrNum, 1U);
        EXPECT_EQ(destruct(new (block) BareAlgorithm(&parms, kind, kInBuffer)),
                  "QXAlg Destruct: manual delete from LM_Phapi buffer\ndestroyed\n");
        EXPECT_EQ(pPSCurPtrNum, 0U);
    }
    // For this kind the buffer flag changes nothing: the object comes from new, and the line about
    // the manual delete is absent.
    EXPECT_EQ(destruct(new BareAlgorithm(&parms, ALGO_TYPE_FLASH64_EXT1, kInBuffer)), "destroyed\n");

    struct Extended : FlashAlgExt {
        using FlashAlgExt::FlashAlgExt;
        ~Extended() override { os::dbgprintf("destroyed\n"); }
    };
    for (auto kind : {ALGO_TYPE_FLASH_EXT1, ALGO_TYPE_FLASH_EXT2}) {
        EXPECT_EQ(destruct(new Extended(&parms, nullptr, nullptr, kind)), "destroyed\n");
    }

    for (auto kind : {ALGO_TYPE_ALGORITHM, ALGO_TYPE_FLASH, AlgorithmTypes::ALGO_TYPE_E{7}}) {
        // Lives on the stack, so a delete would be fatal. Its own line is written only at the end
        // of the scope, after the check, and the next destruct call discards it.
        BareAlgorithm left_alone(&parms, kind);
        EXPECT_EQ(destruct(&left_alone), "");
    }
    EXPECT_EQ(destruct(nullptr), "");
}

}  // namespace
}  // namespace nandgang::test
