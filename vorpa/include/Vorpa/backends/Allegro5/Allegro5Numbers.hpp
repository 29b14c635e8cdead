#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5NUMBERS_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5NUMBERS_HPP

// The library's key codes, event types and flags are Allegro 5's own numbers,
// so most of them pass to and from Allegro unchanged; Allegro5Numbers.cpp
// checks every one of them against Allegro's headers when it compiles. The
// places where this Allegro parts ways with the library are bridged here, and
// only here:
//
// - Key codes 107-214: the library names 107 "unknown" and nothing above it,
//   while Allegro 5.2 uses 107-127 for Android keys and gives the keys it
//   cannot name 128-214. All of them arrive as VORPA_KEY_UNKNOWN.
// - Event types 60 and 61: Allegro 5.2 reports a display connected or
//   disconnected there, where the library keeps its animation events. Those
//   two, and any built-in kind a later Allegro adds, have no meaning here.
// - IMAGE_TYPE is no Allegro number: it chooses the new-bitmap flags.

#include "Vorpa/InputHandler.hpp"
#include "Vorpa/Image.hpp"

#include <allegro5/allegro.h>

constexpr int VorpaKeyFromAllegro(int allegro_keycode)
{
    if (allegro_keycode >= VORPA_KEY_UNKNOWN && allegro_keycode < VORPA_KEY_MODIFIERS) {
        return VORPA_KEY_UNKNOWN;
    }
    return allegro_keycode;
}

// True for the kinds the library shares with Allegro and for user events;
// converters drop the rest.
constexpr bool AllegroEventHasVorpaMeaning(ALLEGRO_EVENT_TYPE type)
{
    const auto within = [type](unsigned first, unsigned last) { return type >= first && type <= last; };
    return within(ALLEGRO_EVENT_JOYSTICK_AXIS, ALLEGRO_EVENT_JOYSTICK_CONFIGURATION) ||
           within(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_EVENT_KEY_UP) ||
           within(ALLEGRO_EVENT_MOUSE_AXES, ALLEGRO_EVENT_MOUSE_WARPED) ||
           type == ALLEGRO_EVENT_TIMER ||
           within(ALLEGRO_EVENT_DISPLAY_EXPOSE, ALLEGRO_EVENT_DISPLAY_RESUME_DRAWING) ||
           within(ALLEGRO_EVENT_TOUCH_BEGIN, ALLEGRO_EVENT_TOUCH_CANCEL) ||
           ALLEGRO_EVENT_TYPE_IS_USER(type);
}

// Memory images are memory bitmaps; system and video images both live in
// video memory.
constexpr int AllegroNewBitmapFlags(IMAGE_TYPE type)
{
    return type == MEMORY_IMAGE ? ALLEGRO_MEMORY_BITMAP : ALLEGRO_VIDEO_BITMAP;
}

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5NUMBERS_HPP
