/*
 * A test voice that records utterances and cuts. It emits delivered on each say, and finished only
 * when the test ends an utterance. RecordedSpeech gives one to the reader, then turns reading off
 * and clears the voice.
 */
#include "support/recordingvoice.h"

namespace nimbra::test {

void RecordingVoice::say(int id, const QString& text)
{
    if (m_current != 0)
        cut << m_currentText;
    said << text;
    m_current = id;
    m_currentText = text;
    emit delivered(id);
}

void RecordingVoice::stop()
{
    if (m_current != 0)
        cut << m_currentText;
    m_current = 0;
}

void RecordingVoice::finish()
{
    const int id = m_current;
    // Cleared before emitting, so a handler that says the next text makes it current and finishAll
    // keeps going.
    m_current = 0;
    if (id != 0)
        emit finished(id);
}

QStringList RecordingVoice::finishAll()
{
    const qsizetype from = said.size();
    for (int guard = 0; m_current != 0 && guard < 100; ++guard)
        finish();
    return said.mid(from);
}

void RecordingVoice::setStatus(Status status)
{
    m_status = status;
    emit statusChanged();
}

RecordedSpeech::RecordedSpeech(ui::Voice::Status status) : m_voice(new RecordingVoice(status))
{
    ui::reader().setVoice(std::unique_ptr<ui::Voice>(m_voice));
}

RecordedSpeech::~RecordedSpeech()
{
    ui::reader().setOn(false);
    ui::reader().setVoice(nullptr);
}

} // namespace nimbra::test
