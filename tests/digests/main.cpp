// Runs every example and prints a digest of each page that it leaves on its chips, for scripts/check-byte-orders.
// With the arguments I and N it takes only every N-th example, from number I on.
#include <iostream>

#include "cli/job_file.h"
#include "sim/Programmer.h"
#include "support/Contents.h"
#include "support/examples.h"

namespace nandgang::test {
namespace {

void PrintDigests(const Example& example) {
    const sim::Job job = cli::ReadJobFile(example.path);
    sim::Programmer programmer(job);
    programmer.Insert(sim::FreshChips(job));
    programmer.SetReadLimit(ReadLimitFor(job));
    const sim::Outcome outcome = programmer.RunJob();
    for (const sim::JobSocket& socket : job.sockets) {
        const std::string place = example.name + " socket " + std::to_string(socket.number);
        std::cout << place << ": " << outcome.Verdict(socket.number) << '\n';
        for (const auto& [at, digest] : ContentsOf(programmer.Chip(socket.number))) {
            std::cout << place << " block " << at.block << " page " << at.page << ": " << digest << '\n';
        }
    }
}

}  // namespace
}  // namespace nandgang::test

int main(int argc, char** argv) {
    const std::size_t first = argc == 3 ? std::stoul(argv[1]) : 0;
    const std::size_t step = argc == 3 ? std::stoul(argv[2]) : 1;
    const auto examples = nandgang::test::SchemeExamples();
    for (std::size_t index = first; index < examples.size(); index += step)
        nandgang::test::PrintDigests(examples[index]);
}
