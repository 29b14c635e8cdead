#ifndef VORPA_TESTS_TESTDRIVER_HPP
#define VORPA_TESTS_TESTDRIVER_HPP

// Everything here is inline, so that a program using it needs no symbol of
// the driver's own source.

#include "TestSystem.hpp"

#include <string>
#include <utility>
#include <vector>

// Names of the systems destroyed so far, in order.
inline std::vector<std::string>& DestroyedSystems()
{
    static std::vector<std::string> destroyed;
    return destroyed;
}

class RecordingSystem : public vorpatest::TestSystem {
public:
    explicit RecordingSystem(std::string system_name) : TestSystem(system_name), name(std::move(system_name)) {}
    ~RecordingSystem() override { DestroyedSystems().push_back(name); }

    std::string name;
};

#endif // VORPA_TESTS_TESTDRIVER_HPP
