#ifndef VORPA_SYSTEM_HPP
#define VORPA_SYSTEM_HPP

// The platform system object. A backend derives from it and registers its
// creation function with the driver registry.

class VorpaEventHandler;

class VorpaSystem {
public:
    VorpaSystem() = default;
    VorpaSystem(const VorpaSystem&) = delete;
    VorpaSystem& operator=(const VorpaSystem&) = delete;
    virtual ~VorpaSystem() = default;

    // Seconds since program start.
    static double GetProgramTime();

    // The queue through which every window's events reach the program; null
    // while the system has none.
    VorpaEventHandler* GetSystemQueue() { return system_queue; }

protected:
    VorpaEventHandler* system_queue = nullptr;
};

#endif // VORPA_SYSTEM_HPP
