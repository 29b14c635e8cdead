#include "Vorpa/System.hpp"

#include "Vorpa/ProgramTime.hpp"

double VorpaSystem::GetProgramTime()
{
    return ProgramTime::Elapsed();
}
