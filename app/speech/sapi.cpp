#include "app/speech/speech.h"
#include "app/speech/threadedvoice.h"

#include <QTimer>

#include <map>

#include <windows.h>
// The speech API's GUIDs are defined here, from MinGW's own headers (selectany, so a
// definition elsewhere does no harm); those of windows.h stay declarations.
#include <initguid.h>
#include <sapi.h>

namespace nimbra::app {

namespace {

// A little slower than the default (SAPI's rate runs from -10 to 10).
constexpr long kRate = -2;
// Italian voices carry this language (LANGID 0x0410) in their token.
constexpr const wchar_t* kItalian = L"Language=410";
// The end of an utterance, and the two bits SAPI asks every interest mask to carry.
constexpr ULONGLONG kEndInterest = (1ULL << SPEI_END_INPUT_STREAM) | (1ULL << 30) | (1ULL << 33);

// SAPI 5 through COM on a thread of its own, where COM is set up: asking for the voices and
// speaking never keep the window waiting, whatever the installed engines do.
class Worker : public VoiceWorker {
public:
    void open() override
    {
        if (m_voice)
            return;
        if (!m_com)
            m_com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        if (!m_com || FAILED(CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice,
                                              reinterpret_cast<void**>(&m_voice)))) {
            m_voice = nullptr;
            emit missing();
            return;
        }
        QString found;
        if (!chooseItalianVoice(found)) {
            close();
            emit missing();
            return;
        }
        m_voice->SetRate(kRate);
        m_voice->SetInterest(kEndInterest, kEndInterest);
        // Ends of utterances are collected while something is being said.
        m_poll.setInterval(50);
        connect(&m_poll, &QTimer::timeout, this, &Worker::collectEnds, Qt::UniqueConnection);
        emit ready(found);
    }

    void say(int id, const QString& text) override
    {
        if (!m_voice)
            return;
        ULONG stream = 0;
        const std::wstring words = text.toStdWString();
        if (FAILED(m_voice->Speak(words.c_str(), SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML, &stream))) {
            close();
            emit missing();
            return;
        }
        m_ids.clear();  // what was queued before is purged
        m_ids[stream] = id;
        m_poll.start();
        emit delivered(id);
    }

    void stop() override
    {
        if (m_voice)
            m_voice->Speak(nullptr, SPF_ASYNC | SPF_PURGEBEFORESPEAK, nullptr);
        m_ids.clear();
    }

    void close()
    {
        m_poll.stop();
        m_ids.clear();
        if (m_voice) {
            m_voice->Release();
            m_voice = nullptr;
        }
    }

    void shutDown() override
    {
        close();
        if (m_com)
            CoUninitialize();
        m_com = false;
    }

private:
    bool chooseItalianVoice(QString& found)
    {
        ISpObjectTokenCategory* category = nullptr;
        if (FAILED(CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL, IID_ISpObjectTokenCategory,
                                    reinterpret_cast<void**>(&category))))
            return false;
        bool ok = false;
        IEnumSpObjectTokens* tokens = nullptr;
        if (SUCCEEDED(category->SetId(SPCAT_VOICES, FALSE))
            && SUCCEEDED(category->EnumTokens(kItalian, nullptr, &tokens)) && tokens) {
            ULONG count = 0;
            tokens->GetCount(&count);
            ISpObjectToken* token = nullptr;
            if (count > 0 && tokens->Next(1, &token, nullptr) == S_OK && token) {
                ok = SUCCEEDED(m_voice->SetVoice(token));
                wchar_t* name = nullptr;
                if (ok && SUCCEEDED(token->GetStringValue(nullptr, &name)) && name) {
                    found = QStringLiteral("%1, tra %2 voci italiane").arg(QString::fromWCharArray(name)).arg(count);
                    CoTaskMemFree(name);
                }
                token->Release();
            }
            tokens->Release();
        }
        category->Release();
        return ok;
    }

    void collectEnds()
    {
        if (!m_voice) {
            m_poll.stop();
            return;
        }
        SPEVENT event{};
        ULONG fetched = 0;
        while (m_voice->GetEvents(1, &event, &fetched) == S_OK && fetched == 1) {
            if (event.eEventId == SPEI_END_INPUT_STREAM) {
                const auto it = m_ids.find(event.ulStreamNum);
                if (it != m_ids.end()) {
                    const int id = it->second;
                    m_ids.erase(it);
                    emit finished(id);
                }
            }
            // Events of these kinds carry no memory of their own to free.
            event = SPEVENT{};
        }
        if (m_ids.empty())
            m_poll.stop();
    }

    ISpVoice* m_voice = nullptr;
    bool m_com = false;
    QTimer m_poll{this};
    std::map<ULONG, int> m_ids;
};

} // namespace

std::unique_ptr<ui::Voice> createPlatformVoice()
{
    return std::make_unique<ThreadedVoice>([] { return new Worker; });
}

} // namespace nimbra::app
