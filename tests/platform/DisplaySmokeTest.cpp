// The test machine can open an Allegro 5 display under the Xvfb that the
// test command starts, and draw into it: every later display test needs this.

#include <allegro5/allegro.h>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Display, OpensDrawsAndClosesUnderXvfb)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    ASSERT_TRUE(al_install_system(ALLEGRO_VERSION_INT, nullptr));

    al_set_new_display_flags(ALLEGRO_WINDOWED | ALLEGRO_OPENGL);
    ALLEGRO_DISPLAY* display = al_create_display(64, 48);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(al_get_display_width(display), 64);
    EXPECT_EQ(al_get_display_height(display), 48);

    al_clear_to_color(al_map_rgb(10, 20, 30));
    const ALLEGRO_COLOR pixel = al_get_pixel(al_get_backbuffer(display), 5, 5);
    unsigned char r = 0, g = 0, b = 0;
    al_unmap_rgb(pixel, &r, &g, &b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    al_flip_display();

    al_destroy_display(display);
    al_uninstall_system();
}
