/*
 * Plays the loader and the host against the module's processes, which talk by signals. Load starts
 * the module with a function that creates the algorithm, Connect passes the host interface and
 * returns the algorithm, and DestroyAlgorithm asks for its end. The tests cover this normal order
 * as well as early, repeated and failing steps. Each test ends by unloading the module and
 * checking that no signal buffer is left in use.
 */
#include "FrameTest.h"
#include "frame/lm_alg.h"
#include "start/main.h"

namespace nandgang::test {
namespace {

constexpr const char* kHandOverLines =
    "LmAlgInit():  Received ptr to ProgAPI\n"
    "LmAlgInit():  Sent ptr to QXAlgorithm.\n";

class HandShake : public FrameTest {
protected:
    void LoadBareAlgorithm() {
        system.Load([this] { return created = new BareAlgorithm(&parms, AlgorithmTypes::ALGO_TYPE_STDNAND); });
        TakeDebug();
    }

    // The buffer belongs to the receiver once it is sent, so the sender does not free it.
    static void Send(os::SIGSELECT number, os::PROCESS addressee = lm_alg_main_) {
        os::SIGNAL* signal = os::alloc(sizeof(os::SIGNAL), number);
        os::send(&signal, addressee);
    }

    static os::SIGSELECT ReceiveAny() {
        os::SIGNAL* signal = os::receive(os::kAnySignal);
        // The number is copied first, because the signal cannot be read once its buffer is freed.
        const os::SIGSELECT number = signal->number;
        os::free_buf(&signal);
        return number;
    }

    void TearDown() override {
        system.Unload();
        EXPECT_EQ(system.SignalsInUse(), 0U);
    }

    QXAlgorithm* created = nullptr;
};

TEST_F(HandShake, HandsOverTheDeviceFilesAlgorithmAndDestroysIt) {
    system.Load();
    EXPECT_EQ(pPSCurPtrNum, 1U);
    TakeDebug();

    QXAlgorithm* algorithm = system.Connect(host);
    ASSERT_NE(algorithm, nullptr);
    EXPECT_EQ(TakeDebug(), kHandOverLines);
    EXPECT_EQ(LM_Phapi::m_flashapi_p, &host);
    EXPECT_EQ(algorithm->AlgoTypeGet(), 5U);
    EXPECT_EQ(algorithm->GetDevParms()->DevId, 0xDA);
    auto* flash = static_cast<FlashAlg*>(algorithm);
    // Asserted rather than expected, since the next check indexes sector 2047. Its end,
    // 0x107FFFFF, is 2048 * 0x21000 - 1.
    ASSERT_EQ(flash->GetNumSectors(), 2048U);
    EXPECT_EQ(flash->GetDevSectors()[2047].SectorEnd, 0x107FFFFFU);
    EXPECT_EQ(ReportOf([&] { flash->Program(); }),
              "33 include/FlashAlg: The algorithm does not provide this operation");

    EXPECT_TRUE(system.DestroyAlgorithm());
    EXPECT_THAT(TakeDebug(), testing::StartsWith("QXAlg Destruct: manual delete from LM_Phapi buffer\n"));
    EXPECT_EQ(pPSCurPtrNum, 0U);

    // A repeated request is still answered, but the empty text shows that nothing is destroyed
    // twice.
    EXPECT_TRUE(system.DestroyAlgorithm());
    EXPECT_EQ(TakeDebug(), "");
}

TEST_F(HandShake, WithoutAnObjectOnlyTheDestroyRequestIsAnswered) {
    // A null object does not end the process: it goes on answering destroy requests, but treats
    // the host interface as an unknown signal.
    system.Load([] { return nullptr; });
    EXPECT_EQ(TakeDebug(), "LmAlgInit():  Unable to create algorithm.\n");
    EXPECT_TRUE(system.DestroyAlgorithm());
    EXPECT_EQ(system.Connect(host), nullptr);
    EXPECT_EQ(TakeDebug(), "LmAlgInit(): Received unknown signal\n");
}

TEST_F(HandShake, EarlyRequestsWaitForTheHandOver) {
    LoadBareAlgorithm();
    // Both signals stay queued until the host interface arrives and are then handled in the order
    // sent, first the unknown 5, then the destroy request.
    Send(5);
    Send(kDestroySignal);
    EXPECT_EQ(TakeDebug(), "");

    EXPECT_EQ(system.Connect(host), created);
    EXPECT_EQ(TakeDebug(), std::string(kHandOverLines) + "LmAlgInit(): Received unknown signal\ndestroyed\n");
    EXPECT_EQ(ReceiveAny(), kDestroySignal);
}

TEST_F(HandShake, ASecondHostInterfaceIsNotTaken) {
    LoadBareAlgorithm();
    system.Connect(host);
    sim::Host other(board.GetFpga(), sim::Job{});
    EXPECT_EQ(system.Connect(other), nullptr);
    EXPECT_EQ(LM_Phapi::m_flashapi_p, &host);
    EXPECT_TRUE(system.DestroyAlgorithm());
}

TEST_F(HandShake, EachAnswerGoesToWhoeverAsked) {
    LoadBareAlgorithm();
    std::vector<os::SIGSELECT> answers;
    system.Spawn([&] {
        // Allocated at the size of HostInterfaceSignal, as the plain SIGNAL used by Send has no
        // room for the api pointer.
        os::SIGNAL* request = os::alloc(sizeof(HostInterfaceSignal), kHandOverSignal);
        static_cast<HostInterfaceSignal*>(request)->api = &host;
        os::send(&request, lm_alg_main_);
        answers.push_back(ReceiveAny());
    });
    system.Spawn([&] {
        Send(kDestroySignal);
        answers.push_back(ReceiveAny());
    });
    EXPECT_THAT(answers, testing::ElementsAre(3, 4));
}

TEST_F(HandShake, OnlyTheEndSignalEndsTheModule) {
    system.Load([] { return nullptr; });
    Send(kDestroySignal, system.MainProcess());
    EXPECT_TRUE(system.IsLoaded());
    EXPECT_EQ(system.SignalsInUse(), 0U);

    Send(252, system.MainProcess());
    EXPECT_FALSE(system.IsLoaded());
    // The algorithm process has gone with the module, so no answer can come and the receive throws
    // instead of waiting.
    Send(kDestroySignal);
    EXPECT_THROW(ReceiveAny(), std::logic_error);
}

TEST_F(HandShake, AnErrorReportInTheAlgorithmProcessEndsOnlyThatProcess) {
    system.Load([this] {
        host.ExceptionThrow(ERR_DATA, 1, "device", nullptr);
        return nullptr;
    });
    // Unlike a null object, an error during creation ends the process, so even the destroy request
    // gets no answer.
    EXPECT_EQ(TakeDebug(), "Process lm_alg_main ended by error 552\n");
    EXPECT_EQ(system.Connect(host), nullptr);
    EXPECT_FALSE(system.DestroyAlgorithm());
}

TEST_F(HandShake, EachLoadStartsAfresh) {
    system.Load([] { return nullptr; });
    // Leaves a registered host, a set flag and a taken block behind, for the next load to clear.
    LM_Phapi::LMRegisterAPI(&host);
    theLM_Phapi.Initialize();
    LM_Phapi::AlignedBufGet(100);
    EXPECT_THROW(system.Load(), std::logic_error);
    system.Unload();

    system.Load([] {
        // Checked inside the creating function, so the state must be fresh before any algorithm is
        // constructed.
        EXPECT_EQ(LM_Phapi::m_flashapi_p, nullptr);
        EXPECT_FALSE(LM_Phapi::m_initialized);
        EXPECT_EQ(pPSCurPtrNum, 0U);
        return nullptr;
    });
    EXPECT_TRUE(system.DestroyAlgorithm());
}

}  // namespace
}  // namespace nandgang::test
