/*
 * Keeps a registry that maps each (topic, message) pair to its topic and message texts.
 * RegisteredWidgetMessage objects fill it as they are constructed, and GetMessageString reads it
 * back to print messages. Topic numbers come from a counter that starts at 1. The text widgets'
 * topic is taken during static initialization. WidgetMsg carries a sender widget, a topic and a
 * message, and its comparisons test those fields.
 */
#include "Vorpa/Gui/WidgetMessage.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/StringWork.hpp"

MESSAGE_MAP& GetMessageMap()
{
    // A function-local static is built on first use, so registrations made by static objects in
    // other files find the map constructed, whatever order the files initialize in.
    static MESSAGE_MAP message_map;
    return message_map;
}

std::string GetMessageString(unsigned int topic, int message)
{
    const MESSAGE_MAP& map = GetMessageMap();
    const auto it = map.find(std::make_pair(topic, message));
    if (it == map.end()) {
        return "Message unknown";
    }
    // The result is the topic text, a space and the message text. An unregistered pair gives a
    // fixed placeholder instead of throwing.
    return it->second.first + " " + it->second.second;
}

unsigned int NextFreeTopicId()
{
    static unsigned int topic_counter = 0;
    // The counter is pre-incremented, so the first topic is 1 and 0 is never handed out.
    return ++topic_counter;
}

const int& TopicTextWidget()
{
    // Initialized on the first call only; every later call returns the same number.
    static const int topic_text_widget = static_cast<int>(NextFreeTopicId());
    return topic_text_widget;
}

namespace {
// Takes the text widgets' topic number during static initialization, so that
// it is 1 however late the first reader asks for it.
const int& topic_text_widget_taken = TopicTextWidget();
} // namespace

RegisteredWidgetMessage::RegisteredWidgetMessage(unsigned int msg_topic, std::string msg_topic_str, int msg_message,
                                                 std::string msg_message_str)
    : topic(msg_topic), topic_str(std::move(msg_topic_str)), message(msg_message),
      message_str(std::move(msg_message_str))
{
    MESSAGE_MAP& map = GetMessageMap();
    const auto key = std::make_pair(topic, message);
    // A pair that is already registered throws rather than overwriting; the error text quotes the
    // texts stored first.
    if (map.find(key) != map.end()) {
        throw VorpaException(StringPrintF("Message [%s] already registered!\n", GetMessageString(topic, message).c_str()));
    }
    map[key] = std::make_pair(topic_str, message_str);
}

REGISTERED_WIDGET_MESSAGE(TOPIC_NONE, MESSAGE_NONE);

WidgetMsg::WidgetMsg(WidgetBase* widget_address, UINT widget_topic, int message)
    : from(widget_address), topic(widget_topic), msgs(message)
{
}

// Compares sender and topic only; the message value is not checked.
bool WidgetMsg::IsAbout(const WidgetBase* widget, UINT widget_topic) const
{
    return from == widget && topic == widget_topic;
}

bool WidgetMsg::IsMessageTopic(UINT widget_topic, int message) const
{
    return topic == widget_topic && msgs == message;
}

bool WidgetMsg::operator==(const WidgetMsg& rhs) const
{
    return from == rhs.from && topic == rhs.topic && msgs == rhs.msgs;
}

std::ostream& operator<<(std::ostream& os, const WidgetMsg& msg)
{
    // A null sender prints as NULL, and its address is still printed through %p.
    const char* sender = msg.from ? msg.from->FullName() : "NULL";
    const void* address = msg.from;
    return os << "Message [" << GetMessageString(msg.topic, msg.msgs)
              << StringPrintF("] from %s at %p", sender, address);
}
