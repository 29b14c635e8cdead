#ifndef VORPA_SYSTEM_HPP
#define VORPA_SYSTEM_HPP

// The platform system object. A backend derives from it and registers its
// creation function with the driver registry.

class VorpaSystem {
public:
    VorpaSystem() = default;
    VorpaSystem(const VorpaSystem&) = delete;
    VorpaSystem& operator=(const VorpaSystem&) = delete;
    virtual ~VorpaSystem() = default;

    // Seconds since program start.
    static double GetProgramTime();
};

#endif // VORPA_SYSTEM_HPP
