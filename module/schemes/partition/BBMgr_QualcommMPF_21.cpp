// Any number of partitions, numbered from 0, whose data begins a whole number of blocks into the image file.
#include "bbm/MarkProgram.h"
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "schemes/partition/QmpScheme.h"

namespace nandgang {
namespace {

class BBMgr_QualcommMPF_21 : public QmpScheme {
public:
    using QmpScheme::QmpScheme;
    ~BBMgr_QualcommMPF_21() override { dbgprintf("BBMgr_QualcommMPF_21: dtor\n"); }

    void Initialize() override {
        BadBlockMgr::Initialize();
        const u32 count = ReadPartitionCount();
        m_offset_blocks = ReadOffsetBlocks();
        m_partitions = QmpPartitionTable(*this, {}, count, 0);
        RequireUsedPartition();
        DeselectGaps();
        CommitSelection();
        BuildMarkProgram();
    }

private:
    u32 ReadPartitionCount() const {
        const u32 count = SFValueGetPrivate("QMP Max Partitions");
        if (count == 0) RaiseError(ERR_CONFIG, "Image Error: Number of Partitions set to 0.");
        if (count > m_dev_blocks) RaiseError(ERR_CONFIG, "Number of Partitions exceeds device size.");
        return count;
    }

    u32 ReadOffsetBlocks() const {
        const u32 words = SFValueGetPrivate("QMP Data Offset");
        const u32 block_words = m_total_size * m_pages_per_block;
        if (words % block_words != 0) {
            RaiseError(ERR_CONFIG, "This algorithm only supports data beginning at a block offset.");
        }
        if (words / block_words >= m_dev_blocks) RaiseError(ERR_CONFIG, "Data Offset exceeds device size.");
        return words / block_words;
    }

    void BuildMarkProgram() {
        const SBBM_CODE_E test = BusWordTest(*this);
        const u32 usual_byte = m_dev_word_size == 1 && m_page_size == kSmallPageWords ? 5 : 0;
        const u32 word = Setting("BB Mark position", usual_byte) / m_dev_word_size;
        UseMark(MarkProgram(*this, kMarkCodes).Test(usual_byte, test).Test(word, test).Take());
    }

    // Start and Length are signed here, and the Length of an unused entry counts too: from block -1.
    BlockRange ProgrammedBlocks(u32 index) const override {
        const auto image_block = [this](std::int64_t block) {
            return static_cast<u32>(std::clamp<std::int64_t>(block, 0, m_dev_blocks)) + m_offset_blocks;
        };
        const std::int64_t start = static_cast<std::int32_t>(m_partitions[index].start);
        const std::int64_t length = static_cast<std::int32_t>(m_partitions[index].length);
        return BlockRange::Between(image_block(start), image_block(start + length));
    }

    // Image block Start + D + j lies on device block Start + j, moved past the bad blocks from Start on, for every
    // j of the partition: also where its number is that of a block behind End, since the data belongs on this
    // partition's good blocks, which its Length leaves room for.
    void MapPartition(u32 dut, u32 index) override { MapBySkipping(dut, index, m_offset_blocks); }

    u32 m_offset_blocks = 0;
};

}  // namespace

NANDGANG_SCHEME(BBMgr_QualcommMPF_21, 115, "Qualcomm Multiple Partition v2.1", BBMgr_QualcommMPF_21);

}  // namespace nandgang
