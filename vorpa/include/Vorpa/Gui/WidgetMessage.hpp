#ifndef VORPA_GUI_WIDGETMESSAGE_HPP
#define VORPA_GUI_WIDGETMESSAGE_HPP

// Widget messages: a sender, a topic and a message number within the topic,
// and the process-wide registry that gives every (topic, message) pair a
// readable name. Registrations are static objects; the registry is a
// function-local static, so it exists before the first of them runs whatever
// the order of translation units.

#include "Vorpa/Object.hpp"

#include <map>
#include <ostream>
#include <string>
#include <utility>

// The sending widget. The library has no widget classes of its own; senders
// are named library objects.
class WidgetBase : public VorpaObject {
public:
    using VorpaObject::VorpaObject;
};

constexpr unsigned int TOPIC_NONE = 0;
constexpr int MESSAGE_NONE = 0;

typedef std::map<std::pair<unsigned int, int>, std::pair<std::string, std::string>> MESSAGE_MAP;

MESSAGE_MAP& GetMessageMap();
std::string GetMessageString(unsigned int topic, int message);
unsigned int NextFreeTopicId();

// The topic of the text widgets, taken during static initialization.
const int& TopicTextWidget();
#define TOPIC_TEXT_WIDGET (TopicTextWidget())

class RegisteredWidgetMessage {
public:
    RegisteredWidgetMessage(unsigned int msg_topic, std::string msg_topic_str, int msg_message, std::string msg_message_str);

    unsigned int topic;
    std::string topic_str;
    int message;
    std::string message_str;
};

#define REGISTER_WIDGET_MESSAGE(topic, msg) extern RegisteredWidgetMessage RWM_topic_##msg
#define REGISTERED_WIDGET_MESSAGE(topic, msg) \
    RegisteredWidgetMessage RWM_topic_##msg((topic), #topic, (msg), #msg)

REGISTER_WIDGET_MESSAGE(TOPIC_NONE, MESSAGE_NONE);

class WidgetMsg {
public:
    typedef unsigned int UINT;

    WidgetMsg() = default;
    WidgetMsg(WidgetBase* widget_address, UINT widget_topic, int message);
    WidgetMsg(const WidgetMsg& rhs) = default;
    WidgetMsg& operator=(const WidgetMsg& rhs) = default;

    WidgetBase* From() const { return from; }
    UINT Topic() const { return topic; }
    int Message() const { return msgs; }
    int Messages() const { return msgs; }
    std::string MessageStr() const { return GetMessageString(topic, msgs); }
    bool IsAbout(const WidgetBase* widget, UINT widget_topic) const;
    bool IsMessageTopic(UINT widget_topic, int message) const;
    bool operator==(const WidgetMsg& rhs) const;
    bool operator!=(const WidgetMsg& rhs) const { return !(*this == rhs); }

    WidgetBase* from = nullptr;
    UINT topic = TOPIC_NONE;
    int msgs = MESSAGE_NONE;
};

std::ostream& operator<<(std::ostream& os, const WidgetMsg& msg);

#endif // VORPA_GUI_WIDGETMESSAGE_HPP
