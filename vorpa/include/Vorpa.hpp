#ifndef VORPA_HPP
#define VORPA_HPP

// Everything of the Vorpa core library.

#include "Vorpa/Exception.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/Mutexes.hpp"
#include "Vorpa/Object.hpp"
#include "Vorpa/ObjectRegistry.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/TextFile.hpp"
#include "Vorpa/Threads.hpp"

#endif // VORPA_HPP
