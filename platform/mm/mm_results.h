// The multimedia results shared by the memory files and the compression manager.
#pragma once

#include "platform/mm/mmsystem.h"

#ifndef MMSYSERR_INVALHANDLE
#define MMSYSERR_INVALHANDLE 5u
#endif
#ifndef MMSYSERR_NOMEM
#define MMSYSERR_NOMEM 7u
#endif
#ifndef MMSYSERR_NOTSUPPORTED
#define MMSYSERR_NOTSUPPORTED 8u
#endif
#ifndef MMSYSERR_INVALFLAG
#define MMSYSERR_INVALFLAG 10u
#endif
