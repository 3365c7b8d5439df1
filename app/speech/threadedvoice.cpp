#include "app/speech/threadedvoice.h"

#include <QMetaObject>
#include <QThread>

namespace nimbra::app {

ThreadedVoice::~ThreadedVoice()
{
    if (!m_thread)
        return;
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->shutDown(); }, Qt::QueuedConnection);
    m_thread->quit();
    // A service that does not answer must not hold up the end of the program.
    if (m_thread->wait(3000)) {
        delete m_worker;
        delete m_thread;
    }
}

void ThreadedVoice::prepare()
{
    if (m_status == Status::Ready || m_opening)
        return;
    start();
    m_opening = true;
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->open(); }, Qt::QueuedConnection);
}

void ThreadedVoice::say(int id, const QString& text)
{
    start();
    if (m_status != Status::Ready)
        m_opening = true;
    m_worker->latest.store(id);
    // Opened before the text is looked at, so that an open asked for here is answered even when
    // a newer text or a stop came meanwhile; then only the latest text is said.
    QMetaObject::invokeMethod(
        m_worker,
        [w = m_worker, id, text] {
            w->open();
            if (id == w->latest.load())
                w->say(id, text);
        },
        Qt::QueuedConnection);
}

void ThreadedVoice::stop()
{
    if (!m_thread)
        return;
    m_worker->latest.store(0);
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->stop(); }, Qt::QueuedConnection);
}

void ThreadedVoice::start()
{
    if (m_thread)
        return;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("voce"));
    m_worker = m_makeWorker();
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::started, m_worker, [w = m_worker] { w->started(); });
    connect(m_worker, &VoiceWorker::ready, this, [this](const QString& voice) {
        m_opening = false;
        m_description = voice;
        setStatus(Status::Ready);
    });
    connect(m_worker, &VoiceWorker::missing, this, [this] {
        m_opening = false;
        setStatus(Status::Missing);
    });
    // The worker's news are queued to the window's thread, where this voice lives, so that no
    // listener ever runs on the worker's; only the benchmark's probe runs there, at the moment
    // itself.
    if (m_deliveryProbe)
        connect(m_worker, &VoiceWorker::delivered, m_worker, m_deliveryProbe, Qt::DirectConnection);
    connect(m_worker, &VoiceWorker::delivered, this, &Voice::delivered, Qt::QueuedConnection);
    connect(m_worker, &VoiceWorker::finished, this, &Voice::finished, Qt::QueuedConnection);
    m_thread->start();
}

void ThreadedVoice::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

} // namespace nimbra::app
