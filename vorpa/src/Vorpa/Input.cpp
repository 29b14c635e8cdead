/*
 * Turns the per-frame state tables of keys, mouse buttons and joystick buttons into boolean tests.
 * Each Input is bound to one test, chosen from the input_handlers table by its source and state.
 * Inputs combine into AND/OR groups, which may be negated and nested. Out-of-range keys, buttons,
 * slots, sources and states read as false or null instead of indexing outside a table. Parallel
 * tables, indexed the same way, name sources, states and values. InputAssignment maps task names
 * to groups, and the searches report the first pressed key, then mouse button, then joystick
 * button.
 */
#include "Vorpa/Input.hpp"

#include "Vorpa/Exception.hpp"

#include <algorithm>
#include <sstream>

namespace {

// What a missing name prints as: streaming a null text would fail the stream.
const char* Named(const char* name)
{
    return name ? name : "(null)";
}

// ------------------------------------------------------------ state bits

// The bit each test looks for: the double-click test wants the 16 bit alone.
constexpr int kPressBit = PRESS;
constexpr int kReleaseBit = RELEASE;
constexpr int kHeldBit = HELD;
constexpr int kOpenBit = OPEN;
// The tests check whether any bit of the mask is set. Masking PRESS out keeps a plain press from
// passing as a double click.
constexpr int kDoubleBit = DBLCLICK & ~PRESS;

bool KeyHas(int key, int bit)
{
    // Keys run up to VORPA_KEY_STATE_EXTENDED_MAX, so the extended codes after VORPA_KEY_MAX
    // (ANY_SHIFT, ONLY_CTRL and the like) test just as keys do. Negative or larger codes read as
    // false.
    if (key < 0 || key >= VORPA_KEY_STATE_EXTENDED_MAX) {
        return false;
    }
    return (keystates[key] & bit) != 0;
}

// Any of the 32 bits of a set, though only buttons 1-8 change.
bool MouseHas(std::int32_t set, int btn)
{
    // Buttons are numbered from 1, and button n is bit n-1.
    if (btn < 1 || btn > 32) {
        return false;
    }
    // Example: button 3 in the set 0b100 shifts right by 2 and leaves 1, so it is set. The
    // unsigned cast keeps the shift well defined for bit 31.
    return ((static_cast<std::uint32_t>(set) >> (btn - 1)) & 1u) != 0;
}

bool JoystickHas(int joy_num, int btn, int bit)
{
    // Slot and button are checked against the table sizes, not against InstalledJoystickSlots or
    // the stick's own button count.
    if (joy_num < 0 || joy_num >= VORPA_JOYSTICK_SLOTS || btn < 0 || btn >= VORPA_JOYSTICK_BUTTONS) {
        return false;
    }
    return (joysticks[joy_num].buttonstates[btn] & bit) != 0;
}

// Bound to an input whose source or state lies outside the tables.
bool NoInput(int)
{
    return false;
}

// The position of the highest set bit of a state (PRESS 0 ... DBLCLICK 4),
// or -1 for a state that is not one of the five bits' patterns.
int StateIndex(INPUTSTATE state)
{
    // The loop counts shifts until no bits remain, so the index is the position of the highest set
    // bit. For example, RELEASE at bit 1 (value 2) takes two shifts and gives 1.
    if (state < 1 || state > key_state_mask) {
        return -1;
    }
    int index = -1;
    for (unsigned bits = static_cast<unsigned>(state); bits != 0; bits >>= 1) {
        ++index;
    }
    return index;
}

bool IsSource(INPUTSRC src)
{
    // Sources are contiguous from KB to NUM_INPUT_SRCS, which is what lets them index the
    // per-source tables directly.
    return src >= KB && src < NUM_INPUT_SRCS;
}

template <class Table>
auto TableEntry(const Table& table, INPUTSRC src, INPUTSTATE state) -> typename Table::value_type::value_type
{
    // Both tables are laid out [source][state index]. An unknown source or state yields null, and
    // callers fall back to NoInput or "(null)".
    const int index = StateIndex(state);
    if (!IsSource(src) || index < 0) {
        return nullptr;
    }
    return table[src][index];
}

const char* SourceName(INPUTSRC src)
{
    return IsSource(src) ? input_source_str[src] : nullptr;
}

const char* StateName(INPUTSTATE state)
{
    const int index = StateIndex(state);
    return index < 0 ? nullptr : input_state_str[index];
}

const char* ValueName(INPUTSRC src, int value)
{
    // Picks the naming function by source: keys, mouse buttons, or joystick buttons, with one
    // function shared by all eight stick slots.
    return IsSource(src) ? value_to_name_func[src](value) : nullptr;
}

// ------------------------------------------------------------ searching

bool FindPressedKey(Input* found, bool skip_modifiers)
{
    // Scans codes in ascending order and reports the lowest pressed one. Only real keys below
    // VORPA_KEY_MAX are scanned, never the extended codes. VORPA_KEY_LSHIFT through
    // VORPA_KEY_ALTGR are skipped when asked.
    for (int key = 0; key < VORPA_KEY_MAX; ++key) {
        const bool modifier = key >= VORPA_KEY_LSHIFT && key <= VORPA_KEY_ALTGR;
        if (skip_modifiers && modifier) {
            continue;
        }
        if (kb_press(key)) {
            *found = Input(KB, PRESS, key);
            return true;
        }
    }
    return false;
}

bool FindPressedMouseButton(Input* found)
{
    // Mouse buttons count from 1 to VORPA_MOUSE_BUTTON_SLOTS, matching bit n-1 in MouseHas.
    for (int btn = 1; btn <= VORPA_MOUSE_BUTTON_SLOTS; ++btn) {
        if (ms_press(btn)) {
            *found = Input(MS, PRESS, btn);
            return true;
        }
    }
    return false;
}

bool FindPressedJoystickButton(Input* found)
{
    // Only installed slots are scanned. Slot s reports as source JS1 + s, so slot 0 is JS1, and
    // joystick buttons count from 0 here.
    for (int slot = 0; slot < InstalledJoystickSlots(); ++slot) {
        for (int btn = 0; btn < JoystickButtonCount(joysticks[slot]); ++btn) {
            if (js_press(slot, btn)) {
                *found = Input(static_cast<INPUTSRC>(JS1 + slot), PRESS, btn);
                return true;
            }
        }
    }
    return false;
}

bool FindPressedInput(Input* store, bool skip_modifiers)
{
    Input found;
    // The || order sets the priority: a key press beats a mouse press, which beats a joystick
    // press. store is written only when something was found.
    const bool any = FindPressedKey(&found, skip_modifiers) || FindPressedMouseButton(&found) ||
                     FindPressedJoystickButton(&found);
    if (any && store) {
        *store = found;
    }
    return any;
}

} // namespace

// -------------------------------------------------------------- the tests

bool kb_press(int key) { return KeyHas(key, kPressBit); }
bool kb_release(int key) { return KeyHas(key, kReleaseBit); }
bool kb_held(int key) { return KeyHas(key, kHeldBit); }
bool kb_open(int key) { return KeyHas(key, kOpenBit); }
bool kb_dblclick(int key) { return KeyHas(key, kDoubleBit); }

// Mouse tests read frame-wide sets with one bit per button, rather than a state byte per button.
bool ms_press(int btn) { return MouseHas(mouse_press, btn); }
bool ms_release(int btn) { return MouseHas(mouse_release, btn); }
bool ms_held(int btn) { return MouseHas(mouse_held, btn); }
bool ms_open(int btn) { return MouseHas(mouse_open, btn); }
bool ms_dblclick(int btn) { return MouseHas(mouse_dblclick, btn); }

// joy_num is the 0-based slot, not the 1-based number in the JS1 ... JS8 names.
bool js_press(int joy_num, int btn) { return JoystickHas(joy_num, btn, kPressBit); }
bool js_release(int joy_num, int btn) { return JoystickHas(joy_num, btn, kReleaseBit); }
bool js_held(int joy_num, int btn) { return JoystickHas(joy_num, btn, kHeldBit); }
bool js_open(int joy_num, int btn) { return JoystickHas(joy_num, btn, kOpenBit); }
bool js_dblclick(int joy_num, int btn) { return JoystickHas(joy_num, btn, kDoubleBit); }

// The five tests of one joystick slot, named by its number from 1.
#define VORPA_JOYSTICK_SLOT_TESTS(number, slot)                                \
    bool js##number##_press(int btn) { return js_press(slot, btn); }           \
    bool js##number##_release(int btn) { return js_release(slot, btn); }       \
    bool js##number##_held(int btn) { return js_held(slot, btn); }             \
    bool js##number##_open(int btn) { return js_open(slot, btn); }             \
    bool js##number##_dblclick(int btn) { return js_dblclick(slot, btn); }

// Expands to the fixed forwarders js1_press ... js8_dblclick, so the handler table can hold plain
// one-argument functions for each slot.
VORPA_JOYSTICK_SLOT_TESTS(1, 0)
VORPA_JOYSTICK_SLOT_TESTS(2, 1)
VORPA_JOYSTICK_SLOT_TESTS(3, 2)
VORPA_JOYSTICK_SLOT_TESTS(4, 3)
VORPA_JOYSTICK_SLOT_TESTS(5, 4)
VORPA_JOYSTICK_SLOT_TESTS(6, 5)
VORPA_JOYSTICK_SLOT_TESTS(7, 6)
VORPA_JOYSTICK_SLOT_TESTS(8, 7)

#undef VORPA_JOYSTICK_SLOT_TESTS

const std::array<std::array<INPUT_HANDLER, NUM_INPUT_STATES>, NUM_INPUT_SRCS> input_handlers = {{
    {{kb_press, kb_release, kb_held, kb_open, kb_dblclick}},
    {{ms_press, ms_release, ms_held, ms_open, ms_dblclick}},
    {{js1_press, js1_release, js1_held, js1_open, js1_dblclick}},
    {{js2_press, js2_release, js2_held, js2_open, js2_dblclick}},
    {{js3_press, js3_release, js3_held, js3_open, js3_dblclick}},
    {{js4_press, js4_release, js4_held, js4_open, js4_dblclick}},
    {{js5_press, js5_release, js5_held, js5_open, js5_dblclick}},
    {{js6_press, js6_release, js6_held, js6_open, js6_dblclick}},
    {{js7_press, js7_release, js7_held, js7_open, js7_dblclick}},
    {{js8_press, js8_release, js8_held, js8_open, js8_dblclick}},
}};

// Rows and columns match input_handlers entry for entry, so the same source and state index give
// the name of the bound function.
const std::array<std::array<const char*, NUM_INPUT_STATES>, NUM_INPUT_SRCS> input_func_text = {{
    {{"kb_press", "kb_release", "kb_held", "kb_open", "kb_dblclick"}},
    {{"ms_press", "ms_release", "ms_held", "ms_open", "ms_dblclick"}},
    {{"js1_press", "js1_release", "js1_held", "js1_open", "js1_dblclick"}},
    {{"js2_press", "js2_release", "js2_held", "js2_open", "js2_dblclick"}},
    {{"js3_press", "js3_release", "js3_held", "js3_open", "js3_dblclick"}},
    {{"js4_press", "js4_release", "js4_held", "js4_open", "js4_dblclick"}},
    {{"js5_press", "js5_release", "js5_held", "js5_open", "js5_dblclick"}},
    {{"js6_press", "js6_release", "js6_held", "js6_open", "js6_dblclick"}},
    {{"js7_press", "js7_release", "js7_held", "js7_open", "js7_dblclick"}},
    {{"js8_press", "js8_release", "js8_held", "js8_open", "js8_dblclick"}},
}};

// ------------------------------------------------------------------ names

const std::array<const char*, NUM_INPUT_SRCS> input_source_str = {
    {"KB", "MS", "JS1", "JS2", "JS3", "JS4", "JS5", "JS6", "JS7", "JS8"}};

// Ordered by bit position, which is the index StateIndex returns.
const std::array<const char*, NUM_INPUT_STATES> input_state_str = {{"PRESS", "RELEASE", "HELD", "OPEN", "DBLCLICK"}};

// Indexed by source, in the same order as input_source_str.
const std::array<VALUE_TO_NAME_FUNC, NUM_INPUT_SRCS> value_to_name_func = {{
    keycode_to_name,
    mouse_button_to_name,
    joy_button_to_name,
    joy_button_to_name,
    joy_button_to_name,
    joy_button_to_name,
    joy_button_to_name,
    joy_button_to_name,
    joy_button_to_name,
    joy_button_to_name,
}};

// Keys without a name of their own are KEY and their code.
const std::array<const char*, VORPA_KEY_MAX> vorpa_keyboard_common_names = {{
    "(none)", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "PAD 0", "PAD 1",
    "PAD 2", "PAD 3", "PAD 4", "PAD 5", "PAD 6", "PAD 7", "PAD 8", "PAD 9", "F1", "F2", "F3", "F4", "F5", "F6",
    "F7", "F8", "F9", "F10", "F11", "F12", "ESCAPE", "KEY60", "KEY61", "KEY62", "BACKSPACE", "TAB", "KEY65",
    "KEY66", "ENTER", "KEY68", "KEY69", "BACKSLASH", "KEY71", "KEY72", "KEY73", "KEY74", "SPACE", "INSERT",
    "DELETE", "HOME", "END", "PGUP", "PGDN", "LEFT", "RIGHT", "UP", "DOWN", "PAD /", "PAD *", "PAD -", "PAD +",
    "PAD DELETE", "PAD ENTER", "PRINTSCREEN", "PAUSE", "KEY94", "KEY95", "KEY96", "KEY97", "KEY98", "KEY99",
    "KEY100", "KEY101", "KEY102", "PAD =", "KEY104", "KEY105", "KEY106", "KEY107", "KEY108", "KEY109",
    "KEY110", "KEY111", "KEY112", "KEY113", "KEY114", "KEY115", "KEY116", "KEY117", "KEY118", "KEY119",
    "KEY120", "KEY121", "KEY122", "KEY123", "KEY124", "KEY125", "KEY126", "KEY127", "KEY128", "KEY129",
    "KEY130", "KEY131", "KEY132", "KEY133", "KEY134", "KEY135", "KEY136", "KEY137", "KEY138", "KEY139",
    "KEY140", "KEY141", "KEY142", "KEY143", "KEY144", "KEY145", "KEY146", "KEY147", "KEY148", "KEY149",
    "KEY150", "KEY151", "KEY152", "KEY153", "KEY154", "KEY155", "KEY156", "KEY157", "KEY158", "KEY159",
    "KEY160", "KEY161", "KEY162", "KEY163", "KEY164", "KEY165", "KEY166", "KEY167", "KEY168", "KEY169",
    "KEY170", "KEY171", "KEY172", "KEY173", "KEY174", "KEY175", "KEY176", "KEY177", "KEY178", "KEY179",
    "KEY180", "KEY181", "KEY182", "KEY183", "KEY184", "KEY185", "KEY186", "KEY187", "KEY188", "KEY189",
    "KEY190", "KEY191", "KEY192", "KEY193", "KEY194", "KEY195", "KEY196", "KEY197", "KEY198", "KEY199",
    "KEY200", "KEY201", "KEY202", "KEY203", "KEY204", "KEY205", "KEY206", "KEY207", "KEY208", "KEY209",
    "KEY210", "KEY211", "KEY212", "KEY213", "KEY214", "LSHIFT", "RSHIFT", "LCTRL", "RCTRL", "ALT", "ALTGR",
    "LWIN", "RWIN", "MENU", "SCROLLLOCK", "NUMLOCK", "CAPSLOCK",
}};

// Names the codes from VORPA_KEY_MAX upward, indexed by the code minus VORPA_KEY_MAX.
const std::array<const char*, VORPA_KEY_STATE_EXTENDED_MAX - VORPA_KEY_MAX> extended_key_names = {{
    "ANY_SHIFT", "ANY_CTRL", "ANY_ALT", "NO_SHIFT", "NO_CTRL", "NO_ALT", "NO_MOD",
    "ONLY_SHIFT", "ONLY_CTRL", "ONLY_ALT", "ONLY_SHIFT_CTRL", "ONLY_SHIFT_ALT", "ONLY_CTRL_ALT",
}};

// Index 0 is NONE, so button n finds its name at index n, matching buttons counted from 1.
const std::array<const char*, VORPA_MOUSE_BUTTON_SLOTS + 1> mouse_button_names = {
    {"NONE", "LMB", "RMB", "MMB", "EMB1", "EMB2", "EMB3", "EMB4", "EMB5"}};

// Index 0 is JSBTN1, since joystick buttons count from 0.
const std::array<const char*, VORPA_JOYSTICK_BUTTONS> joy_button_names = {{
    "JSBTN1", "JSBTN2", "JSBTN3", "JSBTN4", "JSBTN5", "JSBTN6", "JSBTN7", "JSBTN8",
    "JSBTN9", "JSBTN10", "JSBTN11", "JSBTN12", "JSBTN13", "JSBTN14", "JSBTN15", "JSBTN16",
}};

const char* vorpa_keycode_to_name(int keycode)
{
    VORPA_ASSERT(keycode >= 0 && keycode < VORPA_KEY_MAX);
    if (keycode < 0 || keycode >= VORPA_KEY_MAX) {
        return nullptr; // release: silently no name, callers rely on the null
    }
    return vorpa_keyboard_common_names[keycode];
}

const char* keycode_to_name(int keycode)
{
    // VORPA_KEY_NONE is answered before any table lookup, and the common-name branch only takes
    // codes above 0. Codes from VORPA_KEY_MAX up name extended states, and anything else gives
    // null.
    if (keycode == VORPA_KEY_NONE) {
        return "KEY_NONE";
    }
    if (keycode > 0 && keycode < VORPA_KEY_MAX) {
        return vorpa_keycode_to_name(keycode);
    }
    if (keycode >= VORPA_KEY_MAX && keycode < VORPA_KEY_STATE_EXTENDED_MAX) {
        return extended_key_names[keycode - VORPA_KEY_MAX];
    }
    return nullptr;
}

const char* mouse_button_to_name(int button)
{
    const bool named = button >= 0 && button < static_cast<int>(mouse_button_names.size());
    return named ? mouse_button_names[button] : nullptr;
}

const char* joy_button_to_name(int button)
{
    const bool named = button >= 0 && button < static_cast<int>(joy_button_names.size());
    return named ? joy_button_names[button] : nullptr;
}

// ------------------------------------------------------------------ Input

Input::Input()
    : Input(KB, PRESS, 0)
{
}

// input_handler_func starts as NoInput so the member is never unset; AssignTo then binds the real
// test.
Input::Input(INPUTSRC source, INPUTSTATE input_state, int input_value)
    : src(source), state(input_state), value(input_value), input_handler_func(NoInput)
{
    AssignTo(source, input_state, input_value);
}

Input& Input::AssignTo(INPUTSRC source, INPUTSTATE input_state, int input_value)
{
    VORPA_ASSERT(source >= KB && source < NUM_INPUT_SRCS);
    VORPA_ASSERT(input_state >= PRESS && input_state <= key_state_mask);
    src = source;
    state = input_state;
    value = input_value;
    // An unknown source or state keeps the Input bound to NoInput, so it always tests false.
    const INPUT_HANDLER bound = TableEntry(input_handlers, src, state);
    input_handler_func = bound ? bound : NoInput;
    return *this;
}

Input::operator bool() const
{
    return input_handler_func(value);
}

Input::operator int() const
{
    return input_handler_func(value) ? 1 : 0;
}

// Source and state are compared only through the test they selected. Two Inputs calling the same
// test on the same value are equal, including two unbound ones with equal values.
bool Input::operator==(const Input& other) const
{
    return value == other.value && input_handler_func == other.input_handler_func;
}

bool Input::operator!=(const Input& other) const
{
    return !(*this == other);
}

std::ostream& Input::DescribeTo(std::ostream& os, Indenter indent) const
{
    // Any of the three names may be null for an unknown source, state or value, and Named prints
    // those as (null).
    return os << indent << "Input <src = \"" << Named(SourceName(src)) << "\" type = \"" << Named(StateName(state))
              << "\" value = \"" << Named(ValueName(src, value)) << "\" >";
}

std::ostream& Input::Shortname(std::ostream& os) const
{
    return os << Named(TableEntry(input_func_text, src, state)) << "(" << Named(ValueName(src, value)) << ")";
}

std::ostream& operator<<(std::ostream& os, const Input& input)
{
    return input.DescribeTo(os, Indenter());
}

// ------------------------------------------------------------- InputGroup

InputGroup::InputGroup() = default;

// A single input becomes an AND group that is not negated.
InputGroup::InputGroup(Input i)
    : InputGroup(true, true, i)
{
}

InputGroup::InputGroup(bool use_and, bool use_is, Input i)
    : all_apply(use_and), is(use_is), inputs{i}
{
}

InputGroup::InputGroup(bool use_and, bool use_is, const InputGroup& ig)
    : all_apply(use_and), is(use_is)
{
    // push_back merges ig into this still-empty group if their kinds match; otherwise ig is kept
    // as a nested node.
    push_back(ig);
}

void InputGroup::clear()
{
    inputs.clear();
    nodes.clear();
}

InputGroup& InputGroup::push_back(Input i)
{
    inputs.push_back(i);
    return *this;
}

InputGroup& InputGroup::push_back(const InputGroup& ig)
{
    if (&ig == this) {
        // Flattening reads the lists it appends to.
        const InputGroup copy(ig);
        return push_back(copy);
    }
    // A group of another kind keeps its own logic only as a nested node one level deeper.
    // SetNodeLevel then renumbers that node's whole subtree for printing.
    if (!SameTypeAs(ig)) {
        nodes.push_back(ig);
        nodes.back().SetNodeLevel(node_level + 1);
        return *this;
    }
    // A group of the same kind is flattened. Its inputs join this list, and its nodes, which
    // differ in kind, are re-added as nested nodes at this group's depth.
    for (const Input& i : ig.inputs) {
        push_back(i);
    }
    for (const InputGroup& node : ig.nodes) {
        push_back(node);
    }
    return *this;
}

InputGroup InputGroup::operator&&(const InputGroup& ig) const
{
    // The right operand goes in first and this group is appended, so the result lists ig's inputs
    // before this group's. Plain AND groups on both sides merge into one flat list.
    InputGroup result(true, true, ig);
    return result.push_back(*this);
}

InputGroup InputGroup::operator||(const InputGroup& ig) const
{
    InputGroup result(false, true, ig);
    return result.push_back(*this);
}

InputGroup InputGroup::operator!() const
{
    // Negation flips is on a copy, keeping the kind and contents; applying it twice restores the
    // original.
    InputGroup negated(*this);
    negated.is = !is;
    return negated;
}

InputGroup::operator bool() const
{
    // An empty group tests false even when negated, because IS is never applied to it.
    if (inputs.empty() && nodes.empty()) {
        return false;
    }
    return IS(Evaluate());
}

// Stops at the first input or node that settles the kind: a false one for
// AND, a true one for OR.
bool InputGroup::Evaluate() const
{
    // settles is false for AND and true for OR. An OR group whose inputs are false then true stops
    // at the second and returns true. An AND group with every member true returns !settles, which
    // is true.
    const bool settles = !all_apply;
    for (const Input& i : inputs) {
        if (static_cast<bool>(i) == settles) {
            return settles;
        }
    }
    for (const InputGroup& node : nodes) {
        if (static_cast<bool>(node) == settles) {
            return settles;
        }
    }
    return !settles;
}

bool InputGroup::PointerInput() const
{
    // A press from any source other than the keyboard counts, and nested groups are searched too.
    // Negation of a group does not affect the answer.
    const auto pointer_press = [](const Input& i) { return i.Source() != KB && i.State() == PRESS; };
    return std::any_of(inputs.begin(), inputs.end(), pointer_press) ||
           std::any_of(nodes.begin(), nodes.end(), [](const InputGroup& node) { return node.PointerInput(); });
}

bool InputGroup::HasClickInput() const
{
    // Unlike PointerInput, keyboard presses count here as well.
    const auto press = [](const Input& i) { return i.State() == PRESS; };
    return std::any_of(inputs.begin(), inputs.end(), press) ||
           std::any_of(nodes.begin(), nodes.end(), [](const InputGroup& node) { return node.HasClickInput(); });
}

Input InputGroup::FindClickInput() const
{
    for (const Input& i : inputs) {
        if (i.State() == PRESS) {
            return i;
        }
    }
    // A press of VORPA_KEY_NONE stands for "none found". Inputs are searched before nodes, and
    // nodes depth first, so the first PRESS in that order wins.
    const Input none = input_key_press(VORPA_KEY_NONE);
    for (const InputGroup& node : nodes) {
        const Input found = node.FindClickInput();
        if (found != none) {
            return found;
        }
    }
    return none;
}

std::string InputGroup::HeaderLine() const
{
    return std::string("InputGroup [Logical ") + (all_apply ? "AND" : "OR") + " , " + (is ? "IS" : "NOT") + "]";
}

std::ostream& InputGroup::DescribeTo(std::ostream& os, Indenter indent) const
{
    os << indent << HeaderLine() << "\n";
    os << indent << "{\n";
    // The indent rises for the body and nested groups, and is lowered again before the closing
    // brace.
    ++indent;
    for (const Input& i : inputs) {
        os << indent << i << "\n";
    }
    for (const InputGroup& node : nodes) {
        node.DescribeTo(os, indent);
    }
    --indent;
    return os << indent << "}\n";
}

std::ostream& InputGroup::ShowLogic(std::ostream& os) const
{
    const char* separator = all_apply ? " && " : " || ";
    // A negated AND group of two inputs prints as !(x && y). Nested groups follow the inputs, each
    // in its own parentheses.
    if (!is) {
        os << "!";
    }
    os << "(";
    bool first = true;
    for (const Input& i : inputs) {
        os << (first ? "" : separator);
        i.Shortname(os);
        first = false;
    }
    for (const InputGroup& node : nodes) {
        os << (first ? "" : separator);
        node.ShowLogic(os);
        first = false;
    }
    return os << ")";
}

void InputGroup::WriteLines(std::vector<std::string>& lines) const
{
    // The header and braces sit at this group's node level and the inputs one level deeper. Nested
    // nodes use their own stored level, which push_back kept up to date.
    const Indenter outer(node_level, 3);
    const Indenter inner(node_level + 1, 3);
    lines.push_back(outer.indent + HeaderLine());
    lines.push_back(outer.indent + "{");
    for (const Input& i : inputs) {
        std::ostringstream line;
        line << inner << i;
        lines.push_back(line.str());
    }
    for (const InputGroup& node : nodes) {
        node.WriteLines(lines);
    }
    lines.push_back(outer.indent + "}");
}

bool InputGroup::SameTypeAs(const InputGroup& ig) const
{
    // Kind means both the AND/OR choice and negation, so an AND group and a negated AND group
    // never merge.
    return all_apply == ig.all_apply && is == ig.is;
}

bool InputGroup::IS(bool b) const
{
    return is ? b : !b;
}

// Const because the level only affects printing. node_level must be mutable to be set through the
// const nodes reached here.
void InputGroup::SetNodeLevel(int level) const
{
    node_level = level;
    for (const InputGroup& node : nodes) {
        node.SetNodeLevel(level + 1);
    }
}

std::ostream& operator<<(std::ostream& os, const InputGroup& group)
{
    return group.DescribeTo(os, Indenter());
}

InputGroup operator&&(Input a, Input b)
{
    // Builds one flat AND group of a, then b; the || form below does the same for OR.
    return InputGroup(true, true, a).push_back(b);
}

InputGroup operator||(Input a, Input b)
{
    return InputGroup(false, true, a).push_back(b);
}

InputGroup operator&&(Input i, const InputGroup& ig)
{
    // InputGroup(i) is a plain AND group, so the outer AND group absorbs it. i then shares one
    // list with ig's inputs when ig is also a plain AND group.
    return InputGroup(true, true, InputGroup(i)).push_back(ig);
}

// The one-input AND group of i becomes a sub-group of the OR group.
InputGroup operator||(Input i, const InputGroup& ig)
{
    // ig merges into the result when it is a plain OR group; otherwise it nests beside the
    // sub-group.
    return InputGroup(false, true, InputGroup(i)).push_back(ig);
}

InputGroup operator!(Input i)
{
    // A negated group of one input, true exactly when i does not hold.
    return InputGroup(true, false, i);
}

Input input_key_press(int key)
{
    return Input(KB, PRESS, key);
}

Input input_key_held(int key)
{
    return Input(KB, HELD, key);
}

// ------------------------------------------------------------- searching

bool AnyInputPressed(Input* store)
{
    return FindPressedInput(store, false);
}

bool AnyKeyPressed(Input* store)
{
    Input found;
    // Keys are searched first, so a non-keyboard result means no key was pressed at all.
    if (!AnyInputPressed(&found) || found.Source() != KB) {
        return false;
    }
    if (store) {
        *store = found;
    }
    return true;
}

bool NonModInputPressed(Input* store)
{
    // Without a place to store the result, it returns false without searching.
    return store && FindPressedInput(store, true);
}

bool ModifierHeld(Input* store)
{
    // Tests the extended codes VORPA_KEY_ONLY_SHIFT through VORPA_KEY_ONLY_CTRL_ALT in code order
    // and reports the first held one.
    for (int key = VORPA_KEY_ONLY_SHIFT; key <= VORPA_KEY_ONLY_CTRL_ALT; ++key) {
        if (kb_held(key)) {
            if (store) {
                *store = input_key_held(key);
            }
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------------ assignments

void InputAssignment::clear()
{
    task_input_map.clear();
}

void InputAssignment::Assign(const std::string& task, InputGroup group)
{
    // A task that is already assigned is replaced, not combined with the new group.
    task_input_map[task] = std::move(group);
}

InputGroup& InputAssignment::operator[](const std::string& task)
{
    const auto it = task_input_map.find(task);
    if (it == task_input_map.end()) {
        // Unknown tasks throw here, whereas Activated treats them as not active.
        throw VorpaException(StringPrintF("Failed to find %s in input map.", task.c_str()));
    }
    return it->second;
}

bool InputAssignment::Activated(const std::string& task) const
{
    const auto it = task_input_map.find(task);
    // Short-circuits, so a missing task is never inserted by the lookup.
    return it != task_input_map.end() && static_cast<bool>(it->second);
}
