#pragma once
#include "ui/voice.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class QThread;

namespace nimbra::app {

// The part of a desktop voice that talks to the speech service. It lives on a thread of its
// own, since the services' client calls block: opening may start a daemon and list thousands
// of voices, and a service that hangs must never hang the window.
class VoiceWorker : public QObject {
    Q_OBJECT
public:
    // The latest utterance asked for; older ones still queued on the thread are dropped.
    std::atomic<int> latest{0};

    // Everything below runs on the worker's thread.
    // Once, as the thread starts.
    virtual void started() {}
    // Connects and picks an Italian voice, then emits ready or missing; nothing when connected.
    virtual void open() = 0;
    // Says `text`, cutting what is being said, then emits delivered (or missing). Called right
    // after open(), which may have failed, and only for the latest text.
    virtual void say(int id, const QString& text) = 0;
    virtual void stop() = 0;
    // The program ends: the connection closes.
    virtual void shutDown() = 0;

signals:
    void ready(const QString& voice);
    void missing();
    // From the worker's thread, at the moment the service took the text; the voice passes it
    // on to the window's thread.
    void delivered(int id);
    // From any thread (a service may tell of the end on a thread of its own).
    void finished(int id);
};

// A voice whose worker runs on a thread made at the first use: nothing is opened before.
class ThreadedVoice : public ui::Voice {
public:
    explicit ThreadedVoice(std::function<VoiceWorker*()> makeWorker) : m_makeWorker(std::move(makeWorker)) {}
    ~ThreadedVoice() override;

    Status status() const override { return m_status; }
    QString description() const override { return m_description; }
    void prepare() override;
    void say(int id, const QString& text) override;
    void stop() override;

    // For the benchmark alone, before the first use: called on the worker's thread at the very
    // moment the service took utterance `id`, so that its clock reads the service's delivery and
    // not the window thread's queue, which the delivered signal waits in.
    void setDeliveryProbe(std::function<void(int id)> probe) { m_deliveryProbe = std::move(probe); }

private:
    void start();
    void setStatus(Status status);

    std::function<VoiceWorker*()> m_makeWorker;
    std::function<void(int)> m_deliveryProbe;
    QThread* m_thread = nullptr;
    VoiceWorker* m_worker = nullptr;
    Status m_status = Status::Unknown;
    // An open() was asked of the worker and not answered yet.
    bool m_opening = false;
    QString m_description;
};

} // namespace nimbra::app
