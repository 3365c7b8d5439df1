#pragma once
#include "ui/voice.h"

#include <memory>

namespace nimbra::app {

// The platform's own speech service behind the voice seam: speech-dispatcher on Linux
// (speech_speechd.cpp), SAPI 5 on Windows (speech_sapi.cpp), the Web Speech API in a page
// (speech_web.cpp); a silent voice where there is none (speech_none.cpp). Making it opens
// nothing: the service is asked on first use.
std::unique_ptr<ui::Voice> createPlatformVoice();

} // namespace nimbra::app
