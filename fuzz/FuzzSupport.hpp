#ifndef VORPA_FUZZ_FUZZSUPPORT_HPP
#define VORPA_FUZZ_FUZZSUPPORT_HPP

#include <filesystem>
#include <string>

// Ends the run, which makes libFuzzer keep the input, when a promise of the
// code under test does not hold.
void Check(bool holds);

// A folder of the fuzzing process's own in the temporary folder, gone at the
// process's end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path path;
};

#endif // VORPA_FUZZ_FUZZSUPPORT_HPP
