#ifndef VORPA_INPUT_HPP
#define VORPA_INPUT_HPP

// Questions about the input state, asked through small test objects: an
// Input names one source, one state and one key code or button and converts
// to bool against the current state; InputGroup combines inputs into AND/OR
// trees with negation, built with &&, || and !:
//
//     if (input_key_held(VORPA_KEY_ANY_CTRL) && input_key_press(VORPA_KEY_R)) { ... }
//
// Also the name tables that print inputs and the searches for any pressed
// input. Everything here reads the state of the thread that feeds it.

#include "Vorpa/InputHandler.hpp"
#include "Vorpa/StringWork.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// Any int is a valid source (fixed underlying type); the tables check it.
enum INPUTSRC : int {
    KB = 0,
    MS,
    JS1,
    JS2,
    JS3,
    JS4,
    JS5,
    JS6,
    JS7,
    JS8,
    NUM_INPUT_SRCS
};

// Tells whether the key code or button is in the test's state.
typedef bool (*INPUT_HANDLER)(int value);
// The library's name of a key code or button; null when it has none.
typedef const char* (*VALUE_TO_NAME_FUNC)(int value);

// ------------------------------------------------------------ the tests
// A value outside its table (key code 0-239, mouse button 1-32, joystick
// slot 0-7, joystick button 0-15) is in no state.

bool kb_press(int key);
bool kb_release(int key);
bool kb_held(int key);
bool kb_open(int key);
bool kb_dblclick(int key);

bool ms_press(int btn);
bool ms_release(int btn);
bool ms_held(int btn);
bool ms_open(int btn);
bool ms_dblclick(int btn);

bool js_press(int joy_num, int btn);
bool js_release(int joy_num, int btn);
bool js_held(int joy_num, int btn);
bool js_open(int joy_num, int btn);
bool js_dblclick(int joy_num, int btn);

// Joystick slots 0 (js1) to 7 (js8).
bool js1_press(int btn);
bool js1_release(int btn);
bool js1_held(int btn);
bool js1_open(int btn);
bool js1_dblclick(int btn);
bool js2_press(int btn);
bool js2_release(int btn);
bool js2_held(int btn);
bool js2_open(int btn);
bool js2_dblclick(int btn);
bool js3_press(int btn);
bool js3_release(int btn);
bool js3_held(int btn);
bool js3_open(int btn);
bool js3_dblclick(int btn);
bool js4_press(int btn);
bool js4_release(int btn);
bool js4_held(int btn);
bool js4_open(int btn);
bool js4_dblclick(int btn);
bool js5_press(int btn);
bool js5_release(int btn);
bool js5_held(int btn);
bool js5_open(int btn);
bool js5_dblclick(int btn);
bool js6_press(int btn);
bool js6_release(int btn);
bool js6_held(int btn);
bool js6_open(int btn);
bool js6_dblclick(int btn);
bool js7_press(int btn);
bool js7_release(int btn);
bool js7_held(int btn);
bool js7_open(int btn);
bool js7_dblclick(int btn);
bool js8_press(int btn);
bool js8_release(int btn);
bool js8_held(int btn);
bool js8_open(int btn);
bool js8_dblclick(int btn);

// By source, then by state index (0 PRESS, 1 RELEASE, 2 HELD, 3 OPEN, 4 DBLCLICK).
extern const std::array<std::array<INPUT_HANDLER, NUM_INPUT_STATES>, NUM_INPUT_SRCS> input_handlers;
extern const std::array<std::array<const char*, NUM_INPUT_STATES>, NUM_INPUT_SRCS> input_func_text;

// ---------------------------------------------------------------- names

extern const std::array<const char*, NUM_INPUT_SRCS> input_source_str;
extern const std::array<const char*, NUM_INPUT_STATES> input_state_str; // by state index
extern const std::array<VALUE_TO_NAME_FUNC, NUM_INPUT_SRCS> value_to_name_func;
extern const std::array<const char*, VORPA_KEY_MAX> vorpa_keyboard_common_names;
extern const std::array<const char*, VORPA_KEY_STATE_EXTENDED_MAX - VORPA_KEY_MAX> extended_key_names;
extern const std::array<const char*, VORPA_MOUSE_BUTTON_SLOTS + 1> mouse_button_names; // by button
extern const std::array<const char*, VORPA_JOYSTICK_BUTTONS> joy_button_names;

// Physical keys only (asserted); null outside them.
const char* vorpa_keycode_to_name(int keycode);
// Every key code of the state table; null outside it.
const char* keycode_to_name(int keycode);
const char* mouse_button_to_name(int button);
const char* joy_button_to_name(int button);

// ---------------------------------------------------------- one input

class Input {
public:
    // kb_press of key 0.
    Input();
    // A source or state outside the tables binds a test that is never true.
    Input(INPUTSRC src, INPUTSTATE state, int value);
    Input& AssignTo(INPUTSRC src, INPUTSTATE state, int value);

    operator bool() const;
    operator int() const;

    // The same value under the same test.
    bool operator==(const Input& other) const;
    bool operator!=(const Input& other) const;

    INPUTSRC Source() const { return src; }
    INPUTSTATE State() const { return state; }
    int Value() const { return value; }

    // Input <src = "KB" type = "PRESS" value = "ESCAPE" >, no line break. Both
    // write a name the tables lack as (null).
    std::ostream& DescribeTo(std::ostream& os, Indenter indent = Indenter()) const;
    // kb_press(ESCAPE)
    std::ostream& Shortname(std::ostream& os) const;

private:
    INPUTSRC src;
    INPUTSTATE state;
    std::int32_t value;
    INPUT_HANDLER input_handler_func;
};

std::ostream& operator<<(std::ostream& os, const Input& input);

// -------------------------------------------------------------- groups

// An AND (all_apply) or OR tree of inputs, negated when `is` is false.
// Combining with a group of the same kind flattens into it.
class InputGroup {
public:
    InputGroup();
    InputGroup(Input i);
    InputGroup(bool use_and, bool use_is, Input i);
    InputGroup(bool use_and, bool use_is, const InputGroup& ig);

    // Keeps the kind, negation and level.
    void clear();
    InputGroup& push_back(Input i);
    InputGroup& push_back(const InputGroup& ig);

    // The right operand's contents come first.
    InputGroup operator&&(const InputGroup& ig) const;
    InputGroup operator||(const InputGroup& ig) const;
    InputGroup operator!() const;

    // An empty group is false, negated or not.
    operator bool() const;

    // Some input, here or below, is a press of a mouse button or joystick button.
    bool PointerInput() const;
    // Some input, here or below, is a press.
    bool HasClickInput() const;
    // The first press, here and then below; input_key_press(VORPA_KEY_NONE) without one.
    Input FindClickInput() const;

    std::ostream& DescribeTo(std::ostream& os, Indenter indent = Indenter()) const;
    // (kb_held(ANY_CTRL) && kb_press(R))
    std::ostream& ShowLogic(std::ostream& os) const;
    // The lines of DescribeTo, without line breaks, indented by the tree's levels.
    void WriteLines(std::vector<std::string>& lines) const;

    bool AllApply() const { return all_apply; }
    bool Is() const { return is; }
    const std::vector<Input>& Inputs() const { return inputs; }
    const std::vector<InputGroup>& Nodes() const { return nodes; }
    int NodeLevel() const { return node_level; }

private:
    bool SameTypeAs(const InputGroup& ig) const;
    bool IS(bool b) const;
    void SetNodeLevel(int level) const;
    bool Evaluate() const;
    std::string HeaderLine() const;

    bool all_apply = true;
    bool is = true;
    std::vector<Input> inputs;
    std::vector<InputGroup> nodes;
    // Only for printing: changes with the tree, also on a constant group.
    mutable std::int32_t node_level = 0;
};

std::ostream& operator<<(std::ostream& os, const InputGroup& group);

InputGroup operator&&(Input a, Input b);
InputGroup operator||(Input a, Input b);
InputGroup operator&&(Input i, const InputGroup& ig);
InputGroup operator||(Input i, const InputGroup& ig);
InputGroup operator!(Input i);

Input input_key_press(int key);
Input input_key_held(int key);

// ---------------------------------------------------- searching the state
// Each stores what it found in store, when store is not null.

// Keys first, then mouse buttons, then joystick buttons.
bool AnyInputPressed(Input* store);
// Only when the first pressed input is a key.
bool AnyKeyPressed(Input* store);
// As AnyInputPressed without the shift, control, alt and alt-gr keys; false without store.
bool NonModInputPressed(Input* store);
// The first held modifier combination from ONLY_SHIFT to ONLY_CTRL_ALT.
bool ModifierHeld(Input* store);

// ---------------------------------------------------------- assignments

// Input groups by task name.
class InputAssignment {
public:
    std::map<std::string, InputGroup> task_input_map;

    void clear();
    void Assign(const std::string& task, InputGroup group);
    // Raises VorpaException for a task that has no group.
    InputGroup& operator[](const std::string& task);
    // False for a task that has no group.
    bool Activated(const std::string& task) const;
};

#endif // VORPA_INPUT_HPP
