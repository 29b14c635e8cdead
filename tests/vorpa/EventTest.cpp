/*
 * Exercises the event layer and widget messages: how numeric event types map to names and groups,
 * what a default event record and its data structs hold, how user event numbers and message topics
 * are handed out, and how a widget message is printed, wrapped in an event and registered. The
 * allocation tests depend on earlier calls in the same process, because every call to
 * NextFreeVorpaEventId or NextFreeTopicId uses up a number. The registration tests take two paths:
 * they end the program when checks are fatal and throw otherwise.
 */
#include "Vorpa/Events.hpp"
#include "Vorpa/Exception.hpp"
#include "Vorpa/Gui/WidgetMessage.hpp"

#include "EventProbes.hpp"
#include "VorpaTest.hpp"

#include <sstream>
#include <string>

using vorpatest::EventOfType;

namespace {

struct NameCase {
    int type;
    const char* name;
};

TEST(EventNameTest, NamesFollowTheTable)
{
    // Types without a name, such as 5, 39 and 71 to 1023, and negative types all read as
    // undefined. From 1024 on, the name is the user start plus the offset, so 1030 gives "+ 6".
    const NameCase cases[] = {
        {0, "VORPA_EVENT_NONE"},
        {1, "VORPA_EVENT_JOYSTICK_AXIS"},
        {4, "VORPA_EVENT_JOYSTICK_CONFIGURATION"},
        {5, "VORPA_EVENT_UNDEFINED"},
        {10, "VORPA_EVENT_KEY_DOWN"},
        {12, "VORPA_EVENT_KEY_UP"},
        {25, "VORPA_EVENT_MOUSE_WARPED"},
        {30, "VORPA_EVENT_TIMER"},
        {37, "VORPA_EVENT_DISPLAY_CREATE"},
        {38, "VORPA_EVENT_DISPLAY_DESTROY"},
        {39, "VORPA_EVENT_UNDEFINED"},
        {42, "VORPA_EVENT_DISPLAY_CLOSE"},
        {49, "VORPA_EVENT_DISPLAY_RESUME_DRAWING"},
        {53, "VORPA_EVENT_TOUCH_CANCEL"},
        {60, "VORPA_EVENT_ANIMATION_LOOP_COMPLETE"},
        {61, "VORPA_EVENT_ANIMATION_COMPLETE"},
        {70, "VORPA_EVENT_WIDGET"},
        {71, "VORPA_EVENT_UNDEFINED"},
        {1023, "VORPA_EVENT_UNDEFINED"},
        {-3, "VORPA_EVENT_UNDEFINED"},
        {1024, "VORPA_EVENT_USER_START + 0"},
        {1030, "VORPA_EVENT_USER_START + 6"},
    };
    // The type is streamed into the failure message so a mismatch names the case that failed.
    for (const NameCase& c : cases) {
        EXPECT_EQ(VorpaEventName(c.type), c.name) << "type " << c.type;
    }
}

struct GroupCase {
    int type;
    int group;
};

TEST(EventGroupTest, GroupsAndTestsFollowTheType)
{
    // A negative type has no group and yields VORPA_UNDEFINED_EVENT_TYPE. 1023, the last system
    // number, falls in the same group as the timer, while 1024 opens the user group.
    const GroupCase cases[] = {
        {VORPA_EVENT_NONE, 0},
        {-1, VORPA_UNDEFINED_EVENT_TYPE},
        {VORPA_EVENT_MOUSE_BUTTON_DOWN, 321},
        {VORPA_EVENT_KEY_CHAR, 322},
        {VORPA_EVENT_JOYSTICK_AXIS, 324},
        {VORPA_EVENT_TOUCH_MOVE, 328},
        {VORPA_EVENT_DISPLAY_CREATE, 336},
        {VORPA_EVENT_DISPLAY_RESUME_DRAWING, 336},
        {VORPA_EVENT_TIMER, 320},
        {VORPA_EVENT_WIDGET, 352},
        {1023, 320},
        {1024, 384},
    };
    for (const GroupCase& c : cases) {
        EXPECT_EQ(VorpaEventGroupType(EventOfType(c.type)), c.group) << "type " << c.type;
    }
    // The system range is probed at its ends: 0 and 1023 are inside it, while the first user
    // number 1024 and the negative -1 are not.
    EXPECT_TRUE(IsSystemEvent(EventOfType(VORPA_EVENT_NONE)));
    EXPECT_TRUE(IsSystemEvent(EventOfType(1023)));
    EXPECT_FALSE(IsSystemEvent(EventOfType(1024)));
    EXPECT_FALSE(IsSystemEvent(EventOfType(-1)));
    EXPECT_TRUE(IsUserEvent(EventOfType(1024)));
    EXPECT_FALSE(IsMouseEvent(EventOfType(19)));
    EXPECT_FALSE(IsMouseEvent(EventOfType(26)));
}

TEST(EventRecordTest, DefaultsAndZeroedData)
{
    const VorpaEvent e;
    EXPECT_EQ(e.type, VORPA_EVENT_NONE);
    EXPECT_EQ(e.source, nullptr);
    EXPECT_EQ(e.window, nullptr);
    EXPECT_EQ(e.timestamp, -1.0);
    // Every byte of the raw data area starts at zero, so the data of a fresh event is all zeros.
    for (unsigned char byte : e.raw) {
        EXPECT_EQ(byte, 0);
    }
    // The data structs have their own defaults: a timer count of -1, and a display at -1, -1 with
    // zero size.
    const TIMER_EVENT_DATA timer;
    EXPECT_EQ(timer.count, -1);
    EXPECT_EQ(timer.vorpa_timer_source, nullptr);
    const DISPLAY_EVENT_DATA display;
    EXPECT_EQ(display.x, -1);
    EXPECT_EQ(display.y, -1);
    EXPECT_EQ(display.width, 0);
    EXPECT_EQ(display.height, 0);
}

TEST(EventRecordTest, UserNumbersStartAt1024AndAreNeverReused)
{
    // Nothing else in this program takes user numbers.
    EXPECT_EQ(NextFreeVorpaEventId(), 1024);
    // Each call hands out the next number, and an earlier one is never returned again.
    EXPECT_EQ(NextFreeVorpaEventId(), 1025);
    EXPECT_EQ(NextFreeVorpaEventId(), 1026);
}

TEST(WidgetMessageTest, MessageStrings)
{
    EXPECT_EQ(GetMessageString(TOPIC_NONE, MESSAGE_NONE), "TOPIC_NONE MESSAGE_NONE");
    // A pair that was never registered gets this fixed text instead of a name.
    EXPECT_EQ(GetMessageString(TOPIC_NONE, 1), "Message unknown");
}

TEST(WidgetMessageTest, TextWidgetTopicTakenAtStartUp)
{
    EXPECT_EQ(TOPIC_TEXT_WIDGET, 1);
    // Topic 1 is already taken by the text widget, so the first free topic handed out here is 2.
    EXPECT_EQ(NextFreeTopicId(), 2u);
    EXPECT_EQ(NextFreeTopicId(), 3u);
}

TEST(WidgetMessageTest, DefaultMessagePrintsNullSenderWithTheLibraryAddressForm)
{
    std::ostringstream os;
    os << WidgetMsg();
    // A null sender prints as NULL, and its address prints as sixteen zero digits.
    EXPECT_EQ(os.str(), "Message [TOPIC_NONE MESSAGE_NONE] from NULL at 0000000000000000");
}

TEST(WidgetMessageTest, MessageFromASenderNamesIt)
{
    WidgetBase sender("WidgetBase", "button", false);
    std::ostringstream os;
    os << WidgetMsg(&sender, TOPIC_NONE, 7);
    // The address is formatted with the library's own %p printer, so the expected text follows
    // whatever form pointers take on this platform.
    const std::string expected = "Message [Message unknown] from " + std::string(sender.FullName()) + " at " +
                                 StringPrintF("%p", static_cast<void*>(&sender));
    EXPECT_EQ(os.str(), expected);
}

TEST(WidgetMessageTest, WidgetEventCarriesTheMessageWithoutASource)
{
    WidgetBase sender("WidgetBase", "slider", false);
    const VorpaEvent e = MakeVorpaEvent(WidgetMsg(&sender, 1, 2));
    EXPECT_EQ(e.type, VORPA_EVENT_WIDGET);
    EXPECT_EQ(e.source, nullptr);
    EXPECT_EQ(e.window, nullptr);
    // A default record's timestamp is -1, so a value of at least zero shows that the event was
    // stamped when it was made.
    EXPECT_GE(e.timestamp, 0.0);
    EXPECT_EQ(e.widget.from, &sender);
    EXPECT_EQ(e.widget.topic, 1u);
    EXPECT_EQ(e.widget.msgs, 2);

    // A message with no sender still becomes a widget event with no source.
    const VorpaEvent anonymous = MakeVorpaEvent(WidgetMsg());
    EXPECT_EQ(anonymous.type, VORPA_EVENT_WIDGET);
    EXPECT_EQ(anonymous.source, nullptr);
    EXPECT_GE(anonymous.timestamp, 0.0);
}

TEST(WidgetMessageDeathTest, SecondRegistrationNamesTheFirst)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    // TOPIC_NONE with MESSAGE_NONE is already registered, so a second registration of that pair is
    // refused. The brackets are escaped because the expected text is a regular expression.
    VORPA_EXPECT_FATAL(RegisteredWidgetMessage again(TOPIC_NONE, "AGAIN", MESSAGE_NONE, "AGAIN"),
                       "Message \\[TOPIC_NONE MESSAGE_NONE\\] already registered!");
}

TEST(WidgetMessageTest, SecondRegistrationThrowsNamingTheFirst)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    try {
        RegisteredWidgetMessage again(TOPIC_NONE, "AGAIN", MESSAGE_NONE, "AGAIN");
        FAIL() << "no exception";
    } catch (const VorpaException& e) {
        // The error text keeps its trailing newline.
        EXPECT_EQ(e.error, "Message [TOPIC_NONE MESSAGE_NONE] already registered!\n");
    }
}

} // namespace
