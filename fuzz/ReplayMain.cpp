// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// Runs a fuzz target over saved inputs, without libFuzzer: every file named
// on the command line, and every file in every folder named there. The test
// suite runs each target over its corpus this way, so that every input that
// once found a fault stays a regression test in every build.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Replay(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

// A folder named must hold inputs and a file named must be there: a corpus
// that went missing fails the test instead of replaying nothing.
int main(int argc, char** argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            int inFolder = 0;
            for (const auto& entry : std::filesystem::directory_iterator(path)) {
                if (entry.is_regular_file()) {
                    Replay(entry.path());
                    ++inFolder;
                }
            }
            if (inFolder == 0) {
                std::fprintf(stderr, "no inputs in %s\n", argv[i]);
                return 1;
            }
            replayed += inFolder;
        } else if (std::filesystem::is_regular_file(path, error)) {
            Replay(path);
            ++replayed;
        } else {
            std::fprintf(stderr, "no such corpus: %s\n", argv[i]);
            return 1;
        }
    }
    if (replayed == 0) {
        std::fprintf(stderr, "no corpus named\n");
        return 1;
    }
    std::printf("%d inputs replayed, no fault\n", replayed);
    return 0;
}
