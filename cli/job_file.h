// Reads and checks a job file, whose keys docs/job-file.md describes.
#pragma once

#include <stdexcept>

#include "sim/Job.h"

namespace nandgang::cli {

// Its text is one line that names the job file and the key.
class InvalidJob : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The files that the job names are checked too, and none is changed. Their paths come back absolute.
sim::Job ReadJobFile(const std::filesystem::path& path);

}  // namespace nandgang::cli
