#include "app/speech/speech.h"
#include "app/speech/threadedvoice.h"

#include <QMutex>

#include <speech-dispatcher/libspeechd.h>

#include <csignal>
#include <map>

#include <pthread.h>

namespace nimbra::app {

namespace {

// How much slower than the service's default a child hears it (speech-dispatcher's rate
// runs from -100 to 100, 0 being the default).
constexpr int kRate = -20;

// speech-dispatcher through its client library. Every call to the library runs on a thread
// of its own: opening the connection may start the daemon and list thousands of voices,
// which takes seconds, and a daemon that hangs must never hang the window.
class Worker : public VoiceWorker {
public:
    ~Worker() override { close(); }

    void started() override
    {
        // A write to a daemon that died must fail with an error here, not end the program.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    }

    void open() override
    {
        if (m_connection)
            return;
        char* error = nullptr;
        m_connection = spd_open2("nimbra", "main", "nimbra", SPD_MODE_THREADED, nullptr, 1, &error);
        free(error);
        if (!m_connection) {
            emit missing();
            return;
        }
        QString found;
        if (!chooseItalianVoice(found)) {
            close();
            emit missing();
            return;
        }
        spd_set_voice_rate(m_connection, kRate);
        {
            QMutexLocker lock(&s_mutex);
            s_worker = this;
        }
        m_connection->callback_end = &Worker::notified;
        m_connection->callback_cancel = &Worker::notified;
        spd_set_notification_on(m_connection, SPD_END);
        spd_set_notification_on(m_connection, SPD_CANCEL);
        emit ready(found);
    }

    void say(int id, const QString& words) override
    {
        if (!m_connection)
            return;
        const QByteArray text = words.toUtf8();
        // A message of priority "text" cuts the one being said by itself, in the daemon: no
        // cancel first, which the daemon answers only once the voice has stopped (up to a
        // second), while the new text would wait.
        int message = spd_say(m_connection, SPD_TEXT, text.constData());
        if (message < 0) {
            // The daemon went away: one new connection (which starts it again) for this text;
            // failing that, the next use tries again.
            close();
            open();
            message = m_connection ? spd_say(m_connection, SPD_TEXT, text.constData()) : -1;
            if (message < 0) {
                close();
                emit missing();
                return;
            }
        }
        {
            // Told under the lock, so that its end, which the library tells on its own thread
            // once the id is known, is always queued after it.
            QMutexLocker lock(&s_mutex);
            m_ids[size_t(message)] = id;
            emit delivered(id);
        }
    }

    void stop() override
    {
        if (m_connection && spd_cancel(m_connection) < 0) {
            close();
            emit missing();
        }
    }

    void shutDown() override { close(); }

    void close()
    {
        if (!m_connection)
            return;
        {
            QMutexLocker lock(&s_mutex);
            if (s_worker == this)
                s_worker = nullptr;
            m_ids.clear();
        }
        spd_close(m_connection);
        m_connection = nullptr;
    }

private:
    // Language "it" on the default output module, else on any other module that has an
    // Italian voice; the voice itself is named, so no other language is ever heard.
    bool chooseItalianVoice(QString& found)
    {
        if (spd_set_language(m_connection, "it") < 0)
            return false;
        if (pickVoice(found))
            return true;
        char** modules = spd_list_modules(m_connection);
        bool ok = false;
        for (int i = 0; modules && modules[i] && !ok; ++i)
            ok = spd_set_output_module(m_connection, modules[i]) == 0 && spd_set_language(m_connection, "it") == 0
                && pickVoice(found, modules[i]);
        if (modules) {
            for (int i = 0; modules[i]; ++i)
                free(modules[i]);
            free(modules);
        }
        return ok;
    }

    bool pickVoice(QString& found, const char* module = nullptr)
    {
        SPDVoice** voices = spd_list_synthesis_voices(m_connection);
        if (!voices)
            return false;
        int count = 0, chosen = -1;
        for (; voices[count]; ++count) {
            const char* language = voices[count]->language;
            if (chosen < 0 && language && language[0] == 'i' && language[1] == 't'
                && (language[2] == 0 || language[2] == '-' || language[2] == '_'))
                chosen = count;
        }
        if (chosen >= 0 && spd_set_synthesis_voice(m_connection, voices[chosen]->name) == 0)
            found = QStringLiteral("%1%2 (%3 %4), tra %5 voci")
                        .arg(module ? QString::fromUtf8(module) + QStringLiteral(": ") : QString(),
                             QString::fromUtf8(voices[chosen]->name), QString::fromUtf8(voices[chosen]->language),
                             QString::fromUtf8(voices[chosen]->variant ? voices[chosen]->variant : ""))
                        .arg(count);
        else
            chosen = -1;
        free_spd_voices(voices);
        return chosen >= 0;
    }

    // Called on the library's own thread.
    static void notified(size_t message, size_t, SPDNotificationType type)
    {
        QMutexLocker lock(&s_mutex);
        if (!s_worker)
            return;
        const auto it = s_worker->m_ids.find(message);
        if (it == s_worker->m_ids.end())
            return;
        const int id = it->second;
        s_worker->m_ids.erase(it);
        if (type == SPD_EVENT_END)
            emit s_worker->finished(id);
    }

    static inline QMutex s_mutex;
    static inline Worker* s_worker = nullptr;
    SPDConnection* m_connection = nullptr;
    std::map<size_t, int> m_ids;
};

} // namespace

std::unique_ptr<ui::Voice> createPlatformVoice()
{
    return std::make_unique<ThreadedVoice>([] { return new Worker; });
}

} // namespace nimbra::app
