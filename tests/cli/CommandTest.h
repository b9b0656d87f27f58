// Runs the command's jobs in a folder of their own.
#pragma once

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/commands.h"

namespace nandgang::test {

// Gives each test a fresh temporary folder, which the destructor deletes with all it holds. RunJob
// puts its text there as job.toml, runs it in process and returns the status, leaving the printed
// texts in m_out and m_err for the test to check.
class CommandTest : public testing::Test {
protected:
    using Files = std::map<std::string, std::string>;

    CommandTest() {
        // mkdtemp overwrites the six X's in place, so the name must be a writable string that ends
        // in them.
        std::string name = testing::TempDir() + "nandgang-XXXXXX";
        if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("no temporary folder");
        m_folder = name;
    }
    ~CommandTest() override { std::filesystem::remove_all(m_folder); }

    // The temporary stream closes with the statement, so the bytes are in the file before a job
    // opens it.
    void Write(const std::string& name, const std::string& bytes) const { std::ofstream(m_folder / name) << bytes; }

    std::string Read(const std::string& name) const {
        // A missing file reads as an empty string, just as an empty one does.
        return (std::ostringstream() << std::ifstream(m_folder / name).rdbuf()).str();
    }

    // All but the job file, with their contents.
    Files AllFiles() const {
        Files files;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            const std::string name = entry.path().filename();
            if (entry.is_regular_file() && name != "job.toml") files[name] = Read(name);
        }
        return files;
    }

    int RunJob(const std::string& text, bool debug = false) {
        Write("job.toml", text);
        std::ostringstream out;
        std::ostringstream err;
        const int status = cli::RunJobFile(m_folder / "job.toml", debug, out, err);
        // Each run replaces the texts of the one before.
        m_out = out.str();
        m_err = err.str();
        return status;
    }

    std::filesystem::path m_folder;
    std::string m_out;
    std::string m_err;
};

}  // namespace nandgang::test
