// The classes CoCreateInstance can make, one line per class. This folder is the one
// place that composes the layer: it names the services that provide built-in classes
// and modules, so that kernel and ole name none of them, and a new service adds its
// class here (and its module in module_table.cpp) and nowhere else.
#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/objects.h"
#include "platform/dinput/dinput_internal.h"
#include "platform/dsound/sound_objects.h"
#include "platform/ole/com.h"

namespace vorn::platform {

const BuiltinClass kBuiltinClasses[] = {
    {&CLSID_DirectDraw, CreateDirectDrawObject},
    {&CLSID_DirectInput, CreateDirectInputObject},
    {&CLSID_DirectSound, CreateDirectSoundObject},
};
const int kBuiltinClassCount = sizeof(kBuiltinClasses) / sizeof(kBuiltinClasses[0]);

}  // namespace vorn::platform
