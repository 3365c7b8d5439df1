#pragma once
#include "ui/reader.h"

#include <QStringList>

namespace nimbra::test {

// A voice behind the seam that records what it is asked to say and what it had to cut.
// An utterance lasts until the test says it ended (finish()), as a real one lasts until it
// has been heard. It is the reader's voice for as long as it lives.
class RecordingVoice : public ui::Voice {
    Q_OBJECT
public:
    explicit RecordingVoice(Status status = Status::Ready) : m_status(status) {}

    Status status() const override { return m_status; }
    void prepare() override { ++m_prepared; }
    void say(int id, const QString& text) override;
    void stop() override;

    // The utterance being heard ends.
    void finish();
    // Ends each utterance in turn until nothing more is said; returns what was heard.
    QStringList finishAll();
    bool speaking() const { return m_current != 0; }
    void setStatus(Status status);

    QStringList said;  // every utterance, in order
    QStringList cut;   // those cut before their end
    int prepared() const { return m_prepared; }
    void clear() { said.clear(); cut.clear(); }

private:
    Status m_status;
    int m_current = 0;
    QString m_currentText;
    int m_prepared = 0;
};

// Installs a recording voice into the reader and puts the silent voice back afterwards.
class RecordedSpeech {
public:
    explicit RecordedSpeech(ui::Voice::Status status = ui::Voice::Status::Ready);
    ~RecordedSpeech();
    RecordingVoice& voice() { return *m_voice; }

private:
    RecordingVoice* m_voice;
};

} // namespace nimbra::test
