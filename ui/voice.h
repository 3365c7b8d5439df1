#pragma once
#include <QObject>
#include <QString>

#include <memory>

namespace nimbra::ui {

// The speech service of the platform, behind one seam: speech-dispatcher on Linux, SAPI on
// Windows, the Web Speech API in a page, a recording fake in the tests. Everything here is
// asynchronous: no call may keep the window waiting for the service. Every signal reaches its
// listeners on the window's thread, whichever thread the service answers on.
class Voice : public QObject {
    Q_OBJECT
public:
    enum class Status {
        Unknown,  // not asked yet, or being asked: nothing is opened before the first use
        Ready,    // an Italian voice is there
        Missing,  // no service, no Italian voice, or the service went away
    };

    virtual Status status() const = 0;
    // Opens the connection ahead of the first utterance (the switch was turned on). A voice
    // whose service is missing tries again.
    virtual void prepare() {}
    // Says `text` at once, cutting whatever this voice was saying. Without a connection it
    // opens one first and then says the latest text it was given, if any.
    virtual void say(int id, const QString& text) = 0;
    // Silence: cuts what is being said and forgets what was waiting.
    virtual void stop() = 0;
    // The voices the service offered, for the record ("it: it FEMALE1").
    virtual QString description() const { return {}; }

signals:
    void statusChanged();
    // Utterance `id` reached the speech service.
    void delivered(int id);
    // Utterance `id` was heard to its end (not for a cut one).
    void finished(int id);
};

// A voice that never speaks: the state when the platform has no speech service.
class NoVoice : public Voice {
    Q_OBJECT
public:
    Status status() const override { return Status::Missing; }
    void say(int, const QString&) override {}
    void stop() override {}
};

} // namespace nimbra::ui
