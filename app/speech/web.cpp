#include "app/speech/speech.h"

#include <QTimer>

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cctype>
#include <string>

namespace nimbra::app {

namespace {

using emscripten::val;

// A little slower than the browser's default of 1. Chromium on Linux hands it to
// speech-dispatcher as about -20, the desktop build's own rate.
constexpr double kRate = 0.8;
// How long the browser may take to list its voices before the switch shows that there is
// none. Voices that come later still make it speak: the listener stays. Chromium asking
// speech-dispatcher for its 13,000 voices took about 10 s here on a busy machine.
constexpr int kVoicesWaitMs = 15000;

// What the page's speech service tells, as the bound callbacks pass it on.
enum Event : int { VoicesChanged = 0, Started = 1, Ended = 2, Failed = 3 };

// The Web Speech API of the browser the page runs in. Everything it does is asynchronous
// already: speak() queues, the voices and the ends of utterances come as events, so the
// page never waits for it. Nothing of it is touched before the first use.
class WebSpeechVoice : public ui::Voice {
public:
    WebSpeechVoice()
    {
        s_voice = this;
        m_wait.setSingleShot(true);
        m_wait.setInterval(kVoicesWaitMs);
        connect(&m_wait, &QTimer::timeout, this, [this] {
            if (m_status != Status::Ready) {
                m_pendingId = 0;
                setStatus(Status::Missing);
            }
        });
    }

    ~WebSpeechVoice() override
    {
        if (m_listening) {
            val synth = synthesis();
            synth.call<void>("cancel");
            synth.call<void>("removeEventListener", std::string("voiceschanged"), m_listener);
        }
        s_voice = nullptr;
    }

    Status status() const override { return m_status; }
    QString description() const override { return m_description; }

    void prepare() override
    {
        if (m_status != Status::Ready)
            lookForVoice();
    }

    void say(int id, const QString& text) override
    {
        if (m_status != Status::Ready) {
            // Said as soon as the voices are known, unless a newer text or a stop comes first.
            m_pendingId = id;
            m_pendingText = text;
            lookForVoice();
            return;
        }
        speak(id, text);
    }

    void stop() override
    {
        m_pendingId = 0;
        if (m_current == 0)
            return;
        m_current = 0;
        synthesis().call<void>("cancel");
    }

    static void event(int kind, int id, const val& e)
    {
        if (s_voice)
            s_voice->handle(kind, id, e);
    }

private:
    static val synthesis() { return val::global("speechSynthesis"); }

    static val callback(Event kind, int id)
    {
        return val::module_property("nimbraSpeechEvent").call<val>("bind", val::null(), int(kind), id);
    }

    // The browser lists its voices late (Chrome only after "voiceschanged"): the choice is
    // made now if they are there, else when they come.
    void lookForVoice()
    {
        if (!m_listening) {
            const val synth = synthesis();
            if (synth.isUndefined() || synth.isNull() || val::global("SpeechSynthesisUtterance").isUndefined()) {
                m_pendingId = 0;
                setStatus(Status::Missing);
                return;
            }
            m_listening = true;
            m_listener = callback(VoicesChanged, 0);
            synth.call<void>("addEventListener", std::string("voiceschanged"), m_listener);
        }
        if (chooseVoice())
            return;
        if (m_status == Status::Unknown && !m_wait.isActive())
            m_wait.start();
        else if (m_status == Status::Missing)
            m_pendingId = 0;  // a service known to be missing does not keep old texts
    }

    // An Italian voice, it-IT first, one of the device's own before one on the network. A
    // browser on Linux lists every voice of speech-dispatcher, 13,000 and more: their languages
    // are read in one call, not one voice at a time across the page's boundary (which cost
    // the page's thread over half a second here). `map` with `Function.prototype.call` as its
    // callback and the `lang` getter as its `this` calls that getter on each voice.
    bool chooseVoice()
    {
        const val voices = synthesis().call<val>("getVoices");
        const int count = voices["length"].as<int>();
        if (count == 0)
            return false;
        const val getter = val::global("Object")
                               .call<val>("getOwnPropertyDescriptor",
                                          val::global("SpeechSynthesisVoice")["prototype"], std::string("lang"))["get"];
        const std::string all = voices.call<val>("map", val::global("Function")["prototype"]["call"], getter)
                                    .call<std::string>("join", std::string("\n"));
        int best = -1, bestScore = 0, italian = 0, i = 0;
        for (size_t from = 0; from <= all.size(); ++i) {
            size_t to = all.find('\n', from);
            if (to == std::string::npos)
                to = all.size();
            std::string lang = all.substr(from, to - from);
            from = to + 1;
            for (char& c : lang)
                c = c == '_' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
            if (lang.rfind("it", 0) != 0 || (lang.size() > 2 && lang[2] != '-'))
                continue;
            ++italian;
            const int score = 1 + (lang == "it-it" ? 2 : 0) + (voices[i]["localService"].as<bool>() ? 1 : 0);
            if (score > bestScore) {
                best = i;
                bestScore = score;
            }
        }
        if (best < 0)
            return false;
        m_chosen = voices[best];
        m_lang = m_chosen["lang"].as<std::string>();
        m_description = QStringLiteral("%1 (%2), tra %3 voci italiane e %4 in tutto")
                            .arg(QString::fromStdString(m_chosen["name"].as<std::string>()),
                                 QString::fromStdString(m_lang))
                            .arg(italian)
                            .arg(count);
        m_wait.stop();
        setStatus(Status::Ready);
        if (m_pendingId != 0) {
            const int id = m_pendingId;
            m_pendingId = 0;
            speak(id, m_pendingText);
        }
        return true;
    }

    void speak(int id, const QString& text)
    {
        val synth = synthesis();
        // A new reading cuts the one in progress and anything the browser still queues.
        synth.call<void>("cancel");
        val utterance = val::global("SpeechSynthesisUtterance").new_(text.toStdString());
        utterance.set("voice", m_chosen);
        utterance.set("lang", m_lang);
        utterance.set("rate", kRate);
        utterance.set("onstart", callback(Started, id));
        utterance.set("onend", callback(Ended, id));
        utterance.set("onerror", callback(Failed, id));
        // Kept until its end: an utterance the page no longer holds may be collected before its
        // events come.
        m_utterance = utterance;
        m_current = id;
        synth.call<void>("speak", utterance);
    }

    void handle(int kind, int id, const val& e)
    {
        switch (kind) {
        case VoicesChanged:
            if (m_status != Status::Ready)
                chooseVoice();
            break;
        case Started:
            if (id == m_current)
                emit delivered(id);
            break;
        case Ended:
            if (id == m_current) {
                m_current = 0;
                emit finished(id);
            }
            break;
        case Failed: {
            if (id != m_current)
                break;
            const std::string why = e["error"].isUndefined() ? std::string() : e["error"].as<std::string>();
            if (why == "interrupted" || why == "canceled")
                break;  // cut by a newer text or a stop
            m_current = 0;
            if (why == "not-allowed") {
                // The browser speaks only once the child has clicked or typed on the page: the
                // words are lost, the voice is not.
                emit finished(id);
                break;
            }
            // The service failed: shown as no voice; the next use looks again.
            setStatus(Status::Missing);
            break;
        }
        }
    }

    void setStatus(Status status)
    {
        if (status == m_status)
            return;
        m_status = status;
        emit statusChanged();
    }

    static inline WebSpeechVoice* s_voice = nullptr;
    Status m_status = Status::Unknown;
    QString m_description;
    QTimer m_wait;
    bool m_listening = false;
    val m_listener = val::undefined();
    val m_chosen = val::undefined();
    val m_utterance = val::undefined();
    std::string m_lang;
    int m_current = 0;  // the utterance being heard, 0 for none
    int m_pendingId = 0;
    QString m_pendingText;
};

void speechEvent(int kind, int id, val event)
{
    WebSpeechVoice::event(kind, id, event);
}

} // namespace

std::unique_ptr<ui::Voice> createPlatformVoice()
{
    return std::make_unique<WebSpeechVoice>();
}

} // namespace nimbra::app

EMSCRIPTEN_BINDINGS(nimbra_speech)
{
    emscripten::function("nimbraSpeechEvent", &nimbra::app::speechEvent);
}
