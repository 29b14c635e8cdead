#ifndef VORPA_HPP
#define VORPA_HPP

// Everything of the Vorpa core library.

#include "Vorpa/Alignment.hpp"
#include "Vorpa/Area.hpp"
#include "Vorpa/Areas.hpp"
#include "Vorpa/Clipboard.hpp"
#include "Vorpa/Color.hpp"
#include "Vorpa/EventQueue.hpp"
#include "Vorpa/Events.hpp"
#include "Vorpa/Exception.hpp"
#include "Vorpa/FileSystem.hpp"
#include "Vorpa/Font.hpp"
#include "Vorpa/GraphicsContext.hpp"
#include "Vorpa/Gui/Text/GlobalText.hpp"
#include "Vorpa/Gui/WidgetMessage.hpp"
#include "Vorpa/Image.hpp"
#include "Vorpa/Input.hpp"
#include "Vorpa/InputHandler.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/MousePointer.hpp"
#include "Vorpa/Mutexes.hpp"
#include "Vorpa/Object.hpp"
#include "Vorpa/ObjectRegistry.hpp"
#include "Vorpa/ProgramTime.hpp"
#include "Vorpa/ResourceLibrary.hpp"
#include "Vorpa/SharedObject.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/System.hpp"
#include "Vorpa/TextFile.hpp"
#include "Vorpa/Threads.hpp"
#include "Vorpa/Timer.hpp"
#include "Vorpa/Transform.hpp"
#include "Vorpa/VorpaLibrary.hpp"
#include "Vorpa/WindowManager.hpp"

#endif // VORPA_HPP
