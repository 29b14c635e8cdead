/*
 * Checks the input layer through its global state tables. Each test starts from a reset input
 * state with a manual input timer. It then sets state by feeding key, mouse and tick events
 * through a test handler, or by writing the state arrays directly. It then checks Input tests,
 * InputGroup trees, name lookups, the search functions, recording from a queue and InputAssignment
 * maps. Ticks of the timer make pressed keys age into held between steps. Tests that hit
 * assertions split on whether failed checks are fatal, since only one of the two outcomes can be
 * observed in a given run.
 */
#include "EventProbes.hpp"
#include "StdEventQueue.hpp"
#include "TestInputHandler.hpp"
#include "TestTimer.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/Input.hpp"
#include "Vorpa/Logging.hpp"

#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace vorpatest::input_events;
using vorpatest::LinesOf;
using vorpatest::LogCapture;
using vorpatest::ManualTimer;
using vorpatest::RegexEscape;
using vorpatest::ResetInputState;
using vorpatest::StdEventQueue;
using vorpatest::TestInputHandler;
using vorpatest::TestSource;

namespace {

// Renders anything that has an operator<< into a string, so tests can compare printed forms
// directly.
template <class Printable>
std::string Printed(const Printable& p)
{
    std::ostringstream os;
    os << p;
    return os.str();
}

// Collects the short form that Shortname writes, such as kb_press(ESCAPE), into a string.
std::string ShortnameOf(const Input& input)
{
    std::ostringstream os;
    input.Shortname(os);
    return os.str();
}

// Plain bools: gtest's EXPECT_FALSE negates its argument, and negating a
// group gives a group, whose emptiness counts as false either way.
bool Holds(const InputGroup& group)
{
    return static_cast<bool>(group);
}

// Captures the one-line logic ShowLogic writes: AND groups joined by &&, OR groups by ||, and
// negated groups prefixed by !.
std::string LogicOf(const InputGroup& group)
{
    std::ostringstream os;
    group.ShowLogic(os);
    return os.str();
}

// Starts every test from the reset input state with the input timer set.
class InputTest : public ::testing::Test {
protected:
    // The reset runs before the timer is set, so every test starts with all inputs open. The timer
    // fires at 1/60 s, and Tick builds its events from this same timer. A failed Create stops the
    // test here.
    void SetUp() override
    {
        ResetInputState();
        ASSERT_TRUE(timer.Create(1.0 / 60));
        VorpaInputHandler::SetInputTimer(&timer);
    }

    // Resets again so pressed keys and modified tables do not leak into the next test.
    void TearDown() override { ResetInputState(); }

    // Applies events in order straight to the handler, so the state has changed as soon as the
    // call returns.
    void Feed(const std::vector<VorpaEvent>& events)
    {
        for (const VorpaEvent& e : events) {
            handler.HandleInputEvent(e);
        }
    }

    // Feeding this event ages presses into holds, as the first test shows with R.
    VorpaEvent Tick() { return TickOf(timer); }

    ManualTimer timer{"input timer"};
    TestInputHandler handler;
};

// ------------------------------------------------------------ the client's binding

TEST_F(InputTest, CtrlRHoldsAtTheRKeyDownAndNotOneEventLater)
{
    // The client's binding: any Ctrl held and R just pressed.
    const auto new_game = [] { return Holds(input_key_held(VORPA_KEY_ANY_CTRL) && input_key_press(VORPA_KEY_R)); };
    // The tick after LCTRL goes down turns its press into a hold.
    Feed({KeyDown(VORPA_KEY_LCTRL), Tick()});
    EXPECT_FALSE(new_game());
    Feed({KeyDown(VORPA_KEY_R)});
    EXPECT_TRUE(new_game());
    // The group must also convert to true inside an if condition, exactly as client code writes
    // it, not only through Holds.
    if (input_key_held(VORPA_KEY_ANY_CTRL) && input_key_press(VORPA_KEY_R)) {
        SUCCEED(); // the binding as the client writes it
    } else {
        ADD_FAILURE() << "the binding converts to false";
    }
    // A tick ages R's press into a hold, so the binding fails one event later although R is still
    // down.
    Feed({Tick()});
    EXPECT_FALSE(new_game());
    EXPECT_TRUE(input_key_held(VORPA_KEY_R));
}

// ------------------------------------------------------------ the fifty tests

// Puts a key code, mouse button or joystick button of the source into one
// state pattern: for the mouse each of the five bits goes to its own set.
void SetState(INPUTSRC src, int value, int state)
{
    // Keys store the whole state pattern in their table entry.
    if (src == KB) {
        keystates[value] = static_cast<std::int8_t>(state);
        return;
    }
    if (src == MS) {
        // Mouse buttons are 1-based bits: button 3 gives flag 1 << 2 = 4.
        const std::int32_t flag = 1 << (value - 1);
        std::int32_t* sets[] = {&mouse_press, &mouse_release, &mouse_held, &mouse_open, &mouse_dblclick};
        // DBLCLICK carries the PRESS bit too (kb_press holds for it below). Masking that bit out
        // leaves only the double-click bit for mouse_dblclick, while mouse_press gets the flag
        // through its own PRESS entry.
        const int bits[] = {PRESS, RELEASE, HELD, OPEN, DBLCLICK & ~PRESS};
        for (int n = 0; n < 5; ++n) {
            *sets[n] = (state & bits[n]) ? flag : 0;
        }
        return;
    }
    // Joystick sources follow JS1 in order, so src - JS1 is the slot index.
    joysticks[src - JS1].buttonstates[value] = state;
}

TEST_F(InputTest, EachSourceAndStateBindsItsTest)
{
    const INPUTSTATE states[] = {PRESS, RELEASE, HELD, OPEN, DBLCLICK};
    // The bit of each state column. A pattern passes a column when it has that bit: DBLCLICK
    // passes both the press and the double-click columns.
    const int bits[] = {1, 2, 4, 8, 16};
    for (int src = KB; src < NUM_INPUT_SRCS; ++src) {
        const INPUTSRC source = static_cast<INPUTSRC>(src);
        // Mouse buttons start at 1, so button 3 is used there. Keys and joystick buttons use 5.
        const int value = src == MS ? 3 : 5;
        for (const INPUTSTATE set : states) {
            SetState(source, value, set);
            for (int column = 0; column < NUM_INPUT_STATES; ++column) {
                const Input input(source, states[column], value);
                SCOPED_TRACE(ShortnameOf(input) + " in state " + std::to_string(set));
                // The short name must start with this source's and column's function name from the
                // text table.
                EXPECT_EQ(ShortnameOf(input).rfind(input_func_text[src][column], 0), 0u);
                // The handler table, the named test and Input's bool conversion must agree for
                // every source, set pattern and column.
                EXPECT_EQ(input_handlers[src][column](value), (set & bits[column]) != 0);
                EXPECT_EQ(static_cast<bool>(input), (set & bits[column]) != 0);
            }
        }
        // Back to rest so the value stays open once the loop moves to the next source.
        SetState(source, value, OPEN);
    }
    EXPECT_STREQ(input_func_text[KB][0], "kb_press");
    EXPECT_STREQ(input_func_text[MS][2], "ms_held");
    EXPECT_STREQ(input_func_text[JS8][4], "js8_dblclick");
}

TEST_F(InputTest, JoystickTestsOfEachSlotAskThatSlot)
{
    // Slot 2 is the third joystick, so js3_held and js_held(2, ...) see it, and the neighbouring
    // slots do not.
    joysticks[2].buttonstates[15] = HELD;
    EXPECT_TRUE(js3_held(15));
    EXPECT_TRUE(js_held(2, 15));
    EXPECT_FALSE(js2_held(15));
    EXPECT_FALSE(js4_held(15));
    joysticks[7].buttonstates[0] = DBLCLICK;
    EXPECT_TRUE(js8_press(0));
    EXPECT_TRUE(js8_dblclick(0));
    EXPECT_TRUE(js1_open(0));
}

TEST_F(InputTest, AValueOutsideItsTableIsInNoState)
{
    // At rest every key, button and joystick button is open, mouse bits 0-31 included.
    EXPECT_TRUE(kb_open(VORPA_KEY_ONLY_CTRL_ALT));
    // The extended maximum is past the key table, so even OPEN fails for it.
    EXPECT_FALSE(kb_open(VORPA_KEY_STATE_EXTENDED_MAX));
    EXPECT_FALSE(kb_open(-1));
    // Mouse buttons 1 to 32 map to bits 0 to 31. Button 33, button 0 and negative values fall
    // outside.
    EXPECT_TRUE(ms_open(32));
    EXPECT_FALSE(ms_open(33));
    EXPECT_FALSE(ms_open(0));
    EXPECT_FALSE(ms_open(-5));
    EXPECT_TRUE(js_open(7, 15));
    // Slot 8 is past the eight joysticks, and button 16 is past sixteen buttons.
    EXPECT_FALSE(js_open(8, 0));
    EXPECT_FALSE(js_open(-1, 0));
    EXPECT_FALSE(js_open(0, 16));
    EXPECT_FALSE(js8_open(-1));
}

TEST_F(InputTest, DoublePressIsAlsoAPressButAPressIsNotDouble)
{
    keystates[VORPA_KEY_D] = PRESS;
    EXPECT_TRUE(kb_press(VORPA_KEY_D));
    EXPECT_FALSE(kb_dblclick(VORPA_KEY_D));
    // A double press keeps the press bit, so kb_press stays true.
    keystates[VORPA_KEY_D] = DBLCLICK;
    EXPECT_TRUE(kb_press(VORPA_KEY_D));
    EXPECT_TRUE(kb_dblclick(VORPA_KEY_D));
}

// ---------------------------------------------------------------- Input

TEST_F(InputTest, InputsCompareByValueAndTest)
{
    // A default Input is the keyboard press of value 0.
    EXPECT_EQ(Input(), input_key_press(0));
    EXPECT_EQ(Input().Source(), KB);
    EXPECT_EQ(Input().State(), PRESS);
    EXPECT_EQ(Input().Value(), 0);
    EXPECT_NE(input_key_press(1), input_key_held(1));
    EXPECT_NE(input_key_press(1), input_key_press(2));
    EXPECT_NE(Input(KB, PRESS, 1), Input(MS, PRESS, 1));

    const Input double_click(MS, DBLCLICK, 1);
    EXPECT_EQ(ShortnameOf(double_click), "ms_dblclick(LMB)");
    // Setting bit 1 of the global double-click set makes button 1's double click true. Its int
    // conversion then gives 1.
    mouse_dblclick = 1;
    EXPECT_TRUE(static_cast<bool>(double_click));
    EXPECT_EQ(static_cast<int>(double_click), 1);
    mouse_dblclick = 0;
    EXPECT_EQ(static_cast<int>(double_click), 0);

    Input changed;
    // AssignTo returns the same object, so calls can be chained.
    EXPECT_EQ(&changed.AssignTo(JS2, RELEASE, 4), &changed);
    EXPECT_EQ(changed, Input(JS2, RELEASE, 4));
    // Joystick button 4 prints 1-based as JSBTN5.
    EXPECT_EQ(ShortnameOf(changed), "js2_release(JSBTN5)");
}

TEST_F(InputTest, PrintsItsSourceStateAndValueByName)
{
    const Input escape = input_key_press(VORPA_KEY_ESCAPE);
    EXPECT_EQ(Printed(escape), "Input <src = \"KB\" type = \"PRESS\" value = \"ESCAPE\" >");
    EXPECT_EQ(ShortnameOf(escape), "kb_press(ESCAPE)");
    std::ostringstream indented;
    // Indenter(2, 3) gives six spaces of lead: two levels of three.
    escape.DescribeTo(indented, Indenter(2, 3));
    EXPECT_EQ(indented.str(), "      " + Printed(escape));
    EXPECT_EQ(Printed(Input(JS3, HELD, 15)), "Input <src = \"JS3\" type = \"HELD\" value = \"JSBTN16\" >");
    EXPECT_EQ(ShortnameOf(input_key_held(VORPA_KEY_ANY_CTRL)), "kb_held(ANY_CTRL)");
    EXPECT_EQ(ShortnameOf(input_key_press(VORPA_KEY_NONE)), "kb_press(KEY_NONE)");
}

TEST_F(InputTest, AValueWithoutANameIsWrittenAsNullAndTheStreamGoesOn)
{
    std::ostringstream os;
    // Key 300 has no name, so its value prints as (null). The stream stays good for the writes
    // that follow.
    os << Input(KB, PRESS, 300) << '|';
    Input(MS, OPEN, 9).Shortname(os) << '|';
    Input(JS1, PRESS, 16).Shortname(os) << '|';
    EXPECT_TRUE(os.good());
    EXPECT_EQ(os.str(), "Input <src = \"KB\" type = \"PRESS\" value = \"(null)\" >|ms_open((null))|js1_press((null))|");

    LogCapture log;
    // A null name streamed into the log also prints (null), and later statements keep writing.
    VorpaLog() << keycode_to_name(VORPA_KEY_STATE_EXTENDED_MAX) << " then more" << std::endl;
    VorpaLog() << Input(MS, HELD, 40) << std::endl;
    VorpaLog() << "the next statement" << std::endl;
    EXPECT_EQ(log.Text(), "(null) then more\n"
                          "Input <src = \"MS\" type = \"HELD\" value = \"(null)\" >\n"
                          "the next statement\n");
}

// A source outside 0-9, state 0 or a state above 31 has no test in the
// tables: the input is a programming error, and without the debug checks
// it is never true.

TEST_F(InputTest, AnInputOffTheTablesIsAProgrammingError)
{
    // Runs only where a failed check terminates the program. The next test covers the other case.
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    VORPA_EXPECT_FATAL(Input(static_cast<INPUTSRC>(NUM_INPUT_SRCS), PRESS, 1),
                       "Assertion failed : source >= KB && source < NUM_INPUT_SRCS in file ");
    VORPA_EXPECT_FATAL(Input(static_cast<INPUTSRC>(-1), HELD, 1), "Assertion failed : source >= KB ");
    VORPA_EXPECT_FATAL(Input(KB, static_cast<INPUTSTATE>(0), 1),
                       "Assertion failed : input_state >= PRESS && input_state <= key_state_mask in file ");
    VORPA_EXPECT_FATAL(Input(KB, static_cast<INPUTSTATE>(32), 1), "Assertion failed : input_state >= PRESS ");
    VORPA_EXPECT_FATAL(Input().AssignTo(MS, static_cast<INPUTSTATE>(-1), 1), "Assertion failed : input_state ");
}

// Five inputs, each with a source or state outside the tables. They are built fresh on each call,
// so this can only be used where construction does not abort.
std::vector<Input> InputsOffTheTables()
{
    return {Input(static_cast<INPUTSRC>(NUM_INPUT_SRCS), PRESS, 1), Input(static_cast<INPUTSRC>(-1), PRESS, 1),
            Input(KB, static_cast<INPUTSTATE>(0), 1), Input(KB, static_cast<INPUTSTATE>(32), 1),
            Input(KB, static_cast<INPUTSTATE>(-1), 1)};
}

TEST_F(InputTest, AnInputOffTheTablesIsNeverTrue)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    // Every state bit is on for key 1 and every mouse bit is set, so only the off-table lookup can
    // make these inputs false.
    keystates[1] = key_state_mask;
    mouse_press = mouse_release = mouse_held = mouse_open = mouse_dblclick = -1;
    for (const Input& input : InputsOffTheTables()) {
        SCOPED_TRACE(Printed(input));
        EXPECT_FALSE(static_cast<bool>(input));
        EXPECT_FALSE(Holds(InputGroup(input)));
        // Negating an off-table input gives a group that holds.
        EXPECT_TRUE(Holds(!input));
    }
    EXPECT_EQ(InputsOffTheTables()[0], InputsOffTheTables()[3]); // the same value, the same no-test
    // With no known source, both the function and the value print (null). With state 32 the source
    // is known, so value 1 still names key A.
    EXPECT_EQ(ShortnameOf(InputsOffTheTables()[0]), "(null)((null))");
    EXPECT_EQ(ShortnameOf(InputsOffTheTables()[3]), "(null)(A)");
    EXPECT_EQ(Printed(InputsOffTheTables()[2]), "Input <src = \"KB\" type = \"(null)\" value = \"A\" >");
    EXPECT_EQ(Printed(InputsOffTheTables()[1]), "Input <src = \"(null)\" type = \"PRESS\" value = \"(null)\" >");
}

// ---------------------------------------------------------------- groups

TEST_F(InputTest, AnEmptyGroupIsFalseAndSoIsItsNegation)
{
    EXPECT_FALSE(Holds(InputGroup()));
    EXPECT_FALSE(Holds(!InputGroup()));
}

TEST_F(InputTest, NegationTurnsTheResult)
{
    EXPECT_TRUE(Holds(!input_key_held(VORPA_KEY_ANY_SHIFT)));
    // RSHIFT goes down and a tick later is held, which ANY_SHIFT matches.
    Feed({KeyDown(VORPA_KEY_RSHIFT), Tick()});
    EXPECT_FALSE(Holds(!input_key_held(VORPA_KEY_ANY_SHIFT)));
    EXPECT_TRUE(Holds(!!input_key_held(VORPA_KEY_ANY_SHIFT)));
}

TEST_F(InputTest, AndOrAndNotEvaluateAgainstTheState)
{
    const Input p = input_key_press(VORPA_KEY_P);
    const Input q = input_key_press(VORPA_KEY_Q);
    const Input open_q = Input(KB, OPEN, VORPA_KEY_Q);
    // Only P goes down and no tick follows, so P is pressed and Q is open.
    Feed({KeyDown(VORPA_KEY_P)});
    const struct {
        const char* logic;
        InputGroup group;
        bool expected;
    } cases[] = {
        {"p && q", p && q, false},
        {"p || q", p || q, true},
        {"!(p && q)", !(p && q), true},
        {"!(p || q)", !(p || q), false},
        {"p && open q", p && open_q, true},
        {"(p || q) && !q", (p || q) && !q, true},
        {"q || (p && open q)", q || (p && open_q), true},
        {"q || (q && p)", q || (q && p), false},
        {"!q && !p", !q && !p, false},
    };
    // Each case is evaluated against that one state, and its logic text is printed on failure.
    for (const auto& c : cases) {
        EXPECT_EQ(Holds(c.group), c.expected) << c.logic;
    }
}

TEST_F(InputTest, GroupsOfTheSameKindFlattenWithTheRightOperandFirst)
{
    const Input p = input_key_press(VORPA_KEY_A);
    const Input q = input_key_press(VORPA_KEY_B);
    const Input r = input_key_press(VORPA_KEY_C);

    // The flat group lists r first, then the inputs of the left AND group, giving one level r, p,
    // q with no sub-groups.
    const InputGroup flat = (p && q) && r;
    EXPECT_TRUE(flat.AllApply());
    EXPECT_EQ(flat.Inputs(), (std::vector<Input>{r, p, q}));
    EXPECT_TRUE(flat.Nodes().empty());
    EXPECT_EQ(LogicOf(flat), "(kb_press(C) && kb_press(A) && kb_press(B))");

    // An OR on the left cannot flatten into an AND, so it stays a sub-group at node level 1.
    const InputGroup nested = (p || q) && r;
    EXPECT_TRUE(nested.AllApply());
    EXPECT_EQ(nested.Inputs(), (std::vector<Input>{r}));
    ASSERT_EQ(nested.Nodes().size(), 1u);
    EXPECT_FALSE(nested.Nodes()[0].AllApply());
    EXPECT_EQ(nested.Nodes()[0].Inputs(), (std::vector<Input>{p, q}));
    EXPECT_EQ(nested.Nodes()[0].NodeLevel(), 1);
    EXPECT_EQ(LogicOf(nested), "(kb_press(C) && (kb_press(A) || kb_press(B)))");

    EXPECT_EQ(LogicOf(input_key_held(VORPA_KEY_ANY_CTRL) && input_key_press(VORPA_KEY_R)),
              "(kb_held(ANY_CTRL) && kb_press(R))");
    EXPECT_EQ(LogicOf(!(p || q)), "!(kb_press(A) || kb_press(B))");
    // q is listed first, and the negated p stays a sub-group printed as !( ).
    EXPECT_EQ(LogicOf(!p && q), "(kb_press(B) && !(kb_press(A)))");
    // The one-input AND group of the left input becomes a sub-group.
    EXPECT_EQ(LogicOf(p || (q && r)), "((kb_press(A)) || (kb_press(B) && kb_press(C)))");
    // An input ANDed with an AND group gives one flat level: A, B, C.
    EXPECT_EQ(LogicOf(p && (q && r)), "(kb_press(A) && kb_press(B) && kb_press(C))");
}

TEST_F(InputTest, DescribesAndWritesTheTreeByItsLevels)
{
    const Input p = input_key_press(VORPA_KEY_A);
    const Input q = input_key_press(VORPA_KEY_B);
    const Input r = input_key_press(VORPA_KEY_C);
    const Input s = input_key_held(VORPA_KEY_S);
    const InputGroup tree = ((p || q) && r) || s;

    // The top OR holds s wrapped in a one-input AND group, then the AND of C with the A-or-B
    // sub-group. Each level indents three more spaces.
    const std::string described = Printed(tree);
    EXPECT_EQ(described, "InputGroup [Logical OR , IS]\n"
                         "{\n"
                         "   InputGroup [Logical AND , IS]\n"
                         "   {\n"
                         "      Input <src = \"KB\" type = \"HELD\" value = \"S\" >\n"
                         "   }\n"
                         "   InputGroup [Logical AND , IS]\n"
                         "   {\n"
                         "      Input <src = \"KB\" type = \"PRESS\" value = \"C\" >\n"
                         "      InputGroup [Logical OR , IS]\n"
                         "      {\n"
                         "         Input <src = \"KB\" type = \"PRESS\" value = \"A\" >\n"
                         "         Input <src = \"KB\" type = \"PRESS\" value = \"B\" >\n"
                         "      }\n"
                         "   }\n"
                         "}\n");
    std::vector<std::string> lines;
    tree.WriteLines(lines);
    // WriteLines yields the same text as the description, split into lines.
    EXPECT_EQ(lines, LinesOf(described));

    std::ostringstream negated;
    (!r).DescribeTo(negated, Indenter(1, 2));
    EXPECT_EQ(negated.str(), "  InputGroup [Logical AND , NOT]\n"
                             "  {\n"
                             "    Input <src = \"KB\" type = \"PRESS\" value = \"C\" >\n"
                             "  }\n");
}

TEST_F(InputTest, CopiesAreWholeTreesAndClearingKeepsTheKind)
{
    const InputGroup original = (input_key_press(VORPA_KEY_A) || input_key_press(VORPA_KEY_B)) &&
                                input_key_press(VORPA_KEY_C);
    InputGroup copy = original;
    // Changes to the copy leave the original's logic untouched.
    copy.push_back(input_key_press(VORPA_KEY_D));
    // Pushing an AND group into itself flattens a snapshot of its own contents: C and D appear
    // twice, and so does the OR sub-group.
    copy.push_back(copy);
    EXPECT_EQ(LogicOf(original), "(kb_press(C) && (kb_press(A) || kb_press(B)))");
    EXPECT_EQ(LogicOf(copy), "(kb_press(C) && kb_press(D) && kb_press(C) && kb_press(D) && "
                             "(kb_press(A) || kb_press(B)) && (kb_press(A) || kb_press(B)))");

    InputGroup negated_or(false, false, input_key_press(VORPA_KEY_E));
    // clear empties the inputs but keeps both flags false as constructed, and an empty group does
    // not hold.
    negated_or.clear();
    EXPECT_TRUE(negated_or.Inputs().empty());
    EXPECT_FALSE(negated_or.AllApply());
    EXPECT_FALSE(negated_or.Is());
    EXPECT_FALSE(Holds(negated_or));
}

TEST_F(InputTest, FindsPressesAmongTheInputs)
{
    const InputGroup keys = input_key_held(VORPA_KEY_A) && input_key_press(VORPA_KEY_B);
    EXPECT_TRUE(keys.HasClickInput());
    // Keyboard inputs alone are not pointer input.
    EXPECT_FALSE(keys.PointerInput());
    EXPECT_EQ(keys.FindClickInput(), input_key_press(VORPA_KEY_B));

    const InputGroup with_mouse = input_key_held(VORPA_KEY_A) && (Input(MS, PRESS, 2) || input_key_held(VORPA_KEY_C));
    EXPECT_TRUE(with_mouse.PointerInput());
    EXPECT_TRUE(with_mouse.HasClickInput());
    // The press is found inside the OR sub-group too.
    EXPECT_EQ(with_mouse.FindClickInput(), Input(MS, PRESS, 2));

    const InputGroup held_only = input_key_held(VORPA_KEY_A) || Input(JS1, HELD, 0);
    EXPECT_FALSE(held_only.HasClickInput());
    EXPECT_FALSE(held_only.PointerInput());
    // With no press present, the result is the keyboard press of KEY_NONE.
    EXPECT_EQ(held_only.FindClickInput(), input_key_press(VORPA_KEY_NONE));

    // A joystick press counts as pointer input; a mouse double click alone does not.
    EXPECT_TRUE(InputGroup(Input(JS4, PRESS, 1)).PointerInput());
    EXPECT_FALSE(InputGroup(Input(MS, DBLCLICK, 1)).PointerInput());
}

// ------------------------------------------------------------------ names

TEST_F(InputTest, KeyCodesHaveTheirNames)
{
    EXPECT_STREQ(keycode_to_name(0), "KEY_NONE");
    EXPECT_STREQ(keycode_to_name(VORPA_KEY_ESCAPE), "ESCAPE");
    // Codes without a name of their own are named KEY plus the number.
    EXPECT_STREQ(keycode_to_name(60), "KEY60");
    EXPECT_STREQ(keycode_to_name(VORPA_KEY_CAPSLOCK), "CAPSLOCK");
    EXPECT_STREQ(keycode_to_name(VORPA_KEY_ANY_SHIFT), "ANY_SHIFT");
    EXPECT_STREQ(keycode_to_name(VORPA_KEY_ANY_CTRL), "ANY_CTRL");
    EXPECT_STREQ(keycode_to_name(VORPA_KEY_ONLY_CTRL_ALT), "ONLY_CTRL_ALT");
    // Past the table the lookup returns a null pointer, not a string.
    EXPECT_EQ(keycode_to_name(VORPA_KEY_STATE_EXTENDED_MAX), nullptr);
    EXPECT_EQ(keycode_to_name(-1), nullptr);

    // The second naming uses its own spellings, such as (none) and PAD 0.
    EXPECT_STREQ(vorpa_keycode_to_name(0), "(none)");
    EXPECT_STREQ(vorpa_keycode_to_name(VORPA_KEY_Z), "Z");
    EXPECT_STREQ(vorpa_keycode_to_name(VORPA_KEY_9), "9");
    EXPECT_STREQ(vorpa_keycode_to_name(VORPA_KEY_PAD_0), "PAD 0");
    EXPECT_STREQ(vorpa_keycode_to_name(VORPA_KEY_F12), "F12");
    EXPECT_STREQ(vorpa_keycode_to_name(VORPA_KEY_PAD_EQUALS), "PAD =");
    EXPECT_STREQ(vorpa_keycode_to_name(VORPA_KEY_PAD_ENTER), "PAD ENTER");

    // Between ESCAPE and LSHIFT only these keys have names of their own.
    const std::set<int> named = {63, 64, 67, 70, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85,
                                 86, 87, 88, 89, 90, 91, 92, 93, 103};
    // Every other code in this range falls back to KEY plus its number.
    for (int key = VORPA_KEY_ESCAPE + 1; key < VORPA_KEY_LSHIFT; ++key) {
        if (named.count(key) == 0) {
            EXPECT_EQ(vorpa_keycode_to_name(key), "KEY" + std::to_string(key));
        }
    }
}

TEST_F(InputTest, SourcesStatesAndButtonsHaveTheirNames)
{
    // Both name tables list their entries in enum order.
    EXPECT_EQ(std::vector<std::string>(input_source_str.begin(), input_source_str.end()),
              (std::vector<std::string>{"KB", "MS", "JS1", "JS2", "JS3", "JS4", "JS5", "JS6", "JS7", "JS8"}));
    EXPECT_EQ(std::vector<std::string>(input_state_str.begin(), input_state_str.end()),
              (std::vector<std::string>{"PRESS", "RELEASE", "HELD", "OPEN", "DBLCLICK"}));
    EXPECT_STREQ(mouse_button_to_name(0), "NONE");
    EXPECT_STREQ(mouse_button_to_name(1), "LMB");
    EXPECT_STREQ(mouse_button_to_name(3), "MMB");
    EXPECT_STREQ(mouse_button_to_name(8), "EMB5");
    // Mouse button names cover 0 to 8; anything outside gets a null pointer.
    EXPECT_EQ(mouse_button_to_name(9), nullptr);
    EXPECT_EQ(mouse_button_to_name(-1), nullptr);
    EXPECT_STREQ(joy_button_to_name(0), "JSBTN1");
    EXPECT_STREQ(joy_button_to_name(15), "JSBTN16");
    EXPECT_EQ(joy_button_to_name(16), nullptr);
    // value_to_name_func picks the namer for each source, and the joystick sources share one.
    EXPECT_EQ(value_to_name_func[KB], keycode_to_name);
    EXPECT_EQ(value_to_name_func[MS], mouse_button_to_name);
    EXPECT_EQ(value_to_name_func[JS8], joy_button_to_name);
}

TEST_F(InputTest, OnlyPhysicalKeysHaveCommonNames)
{
    // VORPA_KEY_MAX and -1 are outside the range, so either the check fires or the call returns
    // null.
    if (vorpatest::kChecksAreFatal) {
        VORPA_EXPECT_FATAL(vorpa_keycode_to_name(VORPA_KEY_MAX),
                           RegexEscape("Assertion failed : keycode >= 0 && keycode < VORPA_KEY_MAX in file "));
        VORPA_EXPECT_FATAL(vorpa_keycode_to_name(-1), "Assertion failed : keycode >= 0 ");
    } else {
        EXPECT_EQ(vorpa_keycode_to_name(VORPA_KEY_MAX), nullptr);
        EXPECT_EQ(vorpa_keycode_to_name(-1), nullptr);
    }
}

// -------------------------------------------------------------- searching

TEST_F(InputTest, AnyInputPressedLooksAtKeysThenButtonsThenJoysticks)
{
    const Input untouched(JS8, OPEN, 7);
    Input found = untouched;
    // With nothing pressed, the search returns false and leaves the output as it was.
    EXPECT_FALSE(AnyInputPressed(&found));
    EXPECT_EQ(found, untouched);

    // Raising the joystick and button counts opens the search to button 2 of the second joystick.
    num_joysticks = 2;
    joysticks[1].num_buttons = 4;
    joysticks[1].buttonstates[2] = PRESS;
    EXPECT_TRUE(AnyInputPressed(&found));
    EXPECT_EQ(found, Input(JS2, PRESS, 2));

    Feed({MouseDown(3)});
    // The joystick press stays in place, so the mouse press must win by search order.
    joysticks[1].buttonstates[2] = PRESS;
    EXPECT_TRUE(AnyInputPressed(&found));
    EXPECT_EQ(found, Input(MS, PRESS, 3));

    Feed({KeyDown(VORPA_KEY_RSHIFT)});
    keystates[VORPA_KEY_W] = DBLCLICK;
    // Of the pressed keys W is reported, and its double click is stored as a plain PRESS.
    EXPECT_TRUE(AnyInputPressed(&found));
    EXPECT_EQ(found, input_key_press(VORPA_KEY_W));
    // A null output pointer still reports whether anything is pressed.
    EXPECT_TRUE(AnyInputPressed(nullptr));
}

TEST_F(InputTest, JoysticksBeyondTheTableAreNotSearched)
{
    // Counts far above the tables are not trusted: the search stays within the eight slots of
    // sixteen buttons.
    num_joysticks = 100;
    for (VorpaJoystickData& joystick : joysticks) {
        joystick.num_buttons = 100;
    }
    Input found;
    EXPECT_FALSE(AnyInputPressed(&found));
    joysticks[7].buttonstates[15] = PRESS;
    EXPECT_TRUE(AnyInputPressed(&found));
    EXPECT_EQ(found, Input(JS8, PRESS, 15));
}

TEST_F(InputTest, AnyKeyPressedStoresOnlyAKey)
{
    const Input untouched(JS8, OPEN, 7);
    Input found = untouched;
    Feed({MouseDown(1)});
    // A mouse press alone is not a key, so the output is left untouched.
    EXPECT_FALSE(AnyKeyPressed(&found));
    EXPECT_EQ(found, untouched);

    Feed({KeyDown(VORPA_KEY_K), MouseDown(2)});
    keystates[VORPA_KEY_K] = PRESS;
    EXPECT_TRUE(AnyKeyPressed(&found));
    EXPECT_EQ(found, input_key_press(VORPA_KEY_K));
    EXPECT_TRUE(AnyKeyPressed(nullptr));
}

TEST_F(InputTest, NonModInputPressedSkipsShiftControlAndAlt)
{
    Input found;
    Feed({KeyDown(VORPA_KEY_LSHIFT)});
    // Shift and AltGr count as modifiers and are skipped, though AnyInputPressed still finds
    // AltGr.
    EXPECT_FALSE(NonModInputPressed(&found));
    Feed({KeyDown(VORPA_KEY_ALTGR)});
    EXPECT_FALSE(NonModInputPressed(&found));
    EXPECT_TRUE(AnyInputPressed(&found));
    EXPECT_EQ(found, input_key_press(VORPA_KEY_ALTGR));

    Feed({KeyDown(VORPA_KEY_LWIN)});
    keystates[VORPA_KEY_RCTRL] = PRESS;
    // RCTRL is skipped and the left Windows key, not a modifier here, is reported.
    EXPECT_TRUE(NonModInputPressed(&found));
    EXPECT_EQ(found, input_key_press(VORPA_KEY_LWIN));
    EXPECT_FALSE(NonModInputPressed(nullptr));
}

TEST_F(InputTest, ModifierHeldFindsTheHeldCombination)
{
    Input found;
    EXPECT_FALSE(ModifierHeld(&found));
    // Ctrl and X go down, and the ONLY_CTRL combination is held straight after the key events.
    Feed({KeyDown(VORPA_KEY_LCTRL), KeyDown(VORPA_KEY_X)});
    EXPECT_TRUE(ModifierHeld(&found));
    EXPECT_EQ(found, input_key_held(VORPA_KEY_ONLY_CTRL));
    // Shift just pressed: the combinations with shift are pressed, not held.
    Feed({KeyDown(VORPA_KEY_LSHIFT)});
    EXPECT_TRUE(ModifierHeld(&found));
    EXPECT_EQ(found, input_key_held(VORPA_KEY_ONLY_CTRL));
    // Between key events the combinations age like keys, not recomputed.
    Feed({Tick()});
    EXPECT_TRUE(ModifierHeld(&found));
    EXPECT_EQ(found, input_key_held(VORPA_KEY_ONLY_SHIFT));
    Feed({KeyDown(VORPA_KEY_Y)});
    EXPECT_TRUE(ModifierHeld(nullptr));
    EXPECT_TRUE(ModifierHeld(&found));
    // Y's key event shows Shift and Ctrl both held as the combined modifier.
    EXPECT_EQ(found, input_key_held(VORPA_KEY_ONLY_SHIFT_CTRL));
}

// ------------------------------------------------------------- recording

class RecordingTest : public InputTest {
protected:
    void SetUp() override
    {
        // The queue is created and listening to the test source before any test queues events.
        InputTest::SetUp();
        ASSERT_TRUE(queue.Create());
        queue.ListenTo(&source);
    }

    // Pushes events for the main thread. Unlike Feed, nothing reaches the input state until
    // recording reads the events.
    void Queue(const std::vector<VorpaEvent>& events)
    {
        for (const VorpaEvent& e : events) {
            queue.PushEvent(e, MAIN_THREAD);
        }
    }

    StdEventQueue queue{"recording queue"};
    TestSource source;
};

TEST_F(RecordingTest, RecordsTheFirstPressAndFeedsTheStateOnTheWay)
{
    Queue({MouseEvent(VORPA_EVENT_MOUSE_LEAVE_DISPLAY, 0, 12, 34), Tick(), MouseDown(2, 56, 78),
           KeyDown(VORPA_KEY_B)});
    Input recorded;
    // Recording takes events up to the first press and applies each on the way. The leave event
    // clears mouse_on, and the mouse down moves mouse_x. The later B key stays queued.
    handler.RecordInputPress(&queue, &recorded);
    EXPECT_EQ(recorded, Input(MS, PRESS, 2));
    EXPECT_FALSE(mouse_on);
    EXPECT_EQ(mouse_x, 56);
    // Index 1 is button 2, reset to zero by its press.
    EXPECT_EQ(since_last_mspress[1], 0.0f);
    EXPECT_EQ(keystates[VORPA_KEY_B], OPEN);
    EXPECT_EQ(queue.TakeNextEvent(MAIN_THREAD).type, VORPA_EVENT_KEY_DOWN); // left for later
}

TEST_F(RecordingTest, RecordsAPressWithTheModifierCombinationHeld)
{
    // Ctrl is down and held before recording starts.
    Feed({KeyDown(VORPA_KEY_LCTRL), Tick()});
    Queue({Tick(), KeyDown(VORPA_KEY_R)});
    InputGroup recorded;
    handler.RecordInputGroup(&queue, &recorded);
    // The recorded group puts the pressed key first, then the held modifier combination.
    EXPECT_EQ(LogicOf(recorded), "(kb_press(R) && kb_held(ONLY_CTRL))");
    EXPECT_TRUE(Holds(recorded));

    Feed({KeyUp(VORPA_KEY_LCTRL), Tick()});
    Queue({KeyDown(VORPA_KEY_R)});
    handler.RecordInputGroup(&queue, &recorded);
    // With Ctrl released only the key is recorded, still as a plain, non-negated AND group.
    EXPECT_EQ(LogicOf(recorded), "(kb_press(R))");
    EXPECT_TRUE(recorded.AllApply());
    EXPECT_TRUE(recorded.Is());
}

TEST_F(RecordingTest, RecordingWithoutQueueOrTargetIsAProgrammingError)
{
    Input input;
    InputGroup group;
    if (vorpatest::kChecksAreFatal) {
        VORPA_EXPECT_FATAL(handler.RecordInputPress(nullptr, &input), "Assertion failed : queue in file ");
        VORPA_EXPECT_FATAL(handler.RecordInputPress(&queue, nullptr), "Assertion failed : input in file ");
        VORPA_EXPECT_FATAL(handler.RecordInputGroup(nullptr, &group), "Assertion failed : queue in file ");
        VORPA_EXPECT_FATAL(handler.RecordInputGroup(&queue, nullptr), "Assertion failed : input_group in file ");
    } else {
        // Without fatal checks each call returns early: the queued key stays in the queue and the
        // state stays open.
        Queue({KeyDown(VORPA_KEY_A)});
        handler.RecordInputPress(nullptr, &input);
        handler.RecordInputPress(&queue, nullptr);
        handler.RecordInputGroup(nullptr, &group);
        handler.RecordInputGroup(&queue, nullptr);
        EXPECT_TRUE(queue.HasEvent(MAIN_THREAD));
        EXPECT_EQ(keystates[VORPA_KEY_A], OPEN);
    }
}

// ------------------------------------------------------------ assignments

TEST_F(InputTest, AssignedTasksAreActivatedByTheirGroups)
{
    InputAssignment bindings;
    // Assign maps a task name to its group.
    bindings.Assign("new game", input_key_held(VORPA_KEY_ANY_CTRL) && input_key_press(VORPA_KEY_R));
    bindings.Assign("quit", input_key_press(VORPA_KEY_ESCAPE));
    EXPECT_FALSE(bindings.Activated("new game"));
    // With no tick between the key events, Ctrl already counts as held for ANY_CTRL, and the
    // binding fires.
    Feed({KeyDown(VORPA_KEY_RCTRL), KeyDown(VORPA_KEY_R)});
    EXPECT_TRUE(bindings.Activated("new game"));
    EXPECT_FALSE(bindings.Activated("quit"));
    // An unassigned task is just not activated. Compare operator[] below, which fails for an
    // absent task.
    EXPECT_FALSE(bindings.Activated("undo"));

    // operator[] gives the stored group for editing in place.
    bindings["quit"].push_back(input_key_held(VORPA_KEY_ANY_CTRL));
    EXPECT_EQ(LogicOf(bindings["quit"]), "(kb_press(ESCAPE) && kb_held(ANY_CTRL))");
    bindings.clear();
    EXPECT_FALSE(bindings.Activated("new game"));
}

TEST_F(InputTest, LookingUpAnAbsentTaskRaises)
{
    InputAssignment bindings;
    bindings.Assign("quit", input_key_press(VORPA_KEY_ESCAPE));
    if (vorpatest::kChecksAreFatal) {
        // Where checks are fatal, the error line is the whole death output.
        VORPA_EXPECT_FATAL(bindings["undo"],
                           "^" + RegexEscape("VORPA ERROR    : Failed to find undo in input map.\n") + "$");
    } else {
        LogCapture log;
        try {
            // The lookup logs the error, then throws VorpaException carrying the same text.
            bindings["undo"];
            ADD_FAILURE() << "no exception";
        } catch (const VorpaException& e) {
            EXPECT_STREQ(e.what(), "Failed to find undo in input map.");
        }
        EXPECT_EQ(log.Text(), "VORPA ERROR    : Failed to find undo in input map.\n");
    }
}

} // namespace
