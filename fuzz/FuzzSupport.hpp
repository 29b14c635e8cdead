#ifndef VORPA_FUZZ_FUZZSUPPORT_HPP
#define VORPA_FUZZ_FUZZSUPPORT_HPP

#include "ScratchFolder.hpp"

// Ends the run, which makes libFuzzer keep the input, when a promise of the
// code under test does not hold.
void Check(bool holds);

#endif // VORPA_FUZZ_FUZZSUPPORT_HPP
