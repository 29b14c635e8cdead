// A library object that the program loses without freeing it: the leak check
// at the end of the process must report it, although the object registry
// keeps the record of every object for the rest of the process.

#include "Vorpa/Object.hpp"

namespace {

[[gnu::noinline]] void LoseAnObject()
{
    new VorpaObject("Unfreed", "lost", false);
}

} // namespace

int main()
{
    LoseAnObject();
    return 0;
}
