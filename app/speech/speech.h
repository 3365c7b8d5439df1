#pragma once
#include "ui/voice.h"

#include <memory>

namespace nimbra::app {

// The platform's own speech service behind the voice seam, one file per service, the build
// choosing which: speech-dispatcher on Linux (speechd.cpp), SAPI 5 on Windows (sapi.cpp), the
// Web Speech API in a page (web.cpp); a silent voice where there is none (none.cpp). Making it
// opens nothing: the service is asked on first use.
std::unique_ptr<ui::Voice> createPlatformVoice();

} // namespace nimbra::app
