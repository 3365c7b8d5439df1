#include "app/speech/speech.h"

namespace nimbra::app {

// A build without a speech service: the switch shows that no voice is there.
std::unique_ptr<ui::Voice> createPlatformVoice()
{
    return std::make_unique<ui::NoVoice>();
}

} // namespace nimbra::app
