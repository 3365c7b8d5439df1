/*
 * Reads pieces aloud one at a time and marks each one's control while it is heard. start() drops
 * blank pieces and queues the rest, and sayNext() gives each piece a fresh id and passes it to the
 * voice. When the voice emits finished, only the id being heard advances the queue, so a late
 * finish from a cut reading is ignored. The voice is created lazily as NoVoice when none is set,
 * and setMark emits markChanged only on a real change.
 */
#include "ui/reader.h"

#include "ui/anibutton.h"
#include "ui/elements.h"
#include "ui/form.h"

#include <QWidget>

namespace nimbra::ui {

Reader& reader()
{
    // Made on first use and kept to the end: controls ask it for their looks while they go.
    static Reader* instance = new Reader;
    return *instance;
}

std::unique_ptr<Voice> Reader::setVoice(std::unique_ptr<Voice> voice)
{
    // The old reading is stopped and the old voice disconnected first, so its pending finished
    // signals cannot advance the new queue.
    stop();
    if (m_voice)
        m_voice->disconnect(this);
    std::unique_ptr<Voice> previous = std::move(m_voice);
    // After this m_voice is never null: a null argument installs the silent NoVoice.
    m_voice = voice ? std::move(voice) : std::make_unique<NoVoice>();
    connect(m_voice.get(), &Voice::finished, this, &Reader::finished);
    connect(m_voice.get(), &Voice::statusChanged, this, [this] {
        // A voice that went away takes its mark with it: nothing is being heard.
        if (m_voice->status() == Voice::Status::Missing) {
            m_pieces.clear();
            m_current = 0;
            setMark(nullptr);
        }
        emit voiceChanged();
    });
    if (m_on)
        m_voice->prepare();
    emit voiceChanged();
    return previous;
}

bool Reader::voiceMissing() const
{
    return m_voice && m_voice->status() == Voice::Status::Missing;
}

void Reader::setOn(bool on)
{
    // Called before any voice was set, this installs the silent one so prepare() has an object.
    if (!m_voice)
        setVoice(nullptr);
    if (on == m_on)
        return;
    m_on = on;
    if (on)
        m_voice->prepare();
    else
        stop();
    emit switched(on);
}

void Reader::read(const QWidget* owner, std::vector<Spoken> pieces)
{
    if (m_on)
        start(owner, std::move(pieces));
}

void Reader::readAnyway(const QWidget* owner, std::vector<Spoken> pieces)
{
    start(owner, std::move(pieces));
}

void Reader::point(const QWidget* owner, QObject* control)
{
    if (!m_on || !control)
        return;
    const QString text = spokenText(control);
    if (!text.isEmpty())
        start(owner, {{text, control}});
}

void Reader::start(const QWidget* owner, std::vector<Spoken> pieces)
{
    if (!m_voice)
        setVoice(nullptr);
    // If every piece is blank, the function returns before clearing, so a reading already in
    // progress goes on untouched.
    std::erase_if(pieces, [](const Spoken& s) { return s.text.trimmed().isEmpty(); });
    if (pieces.empty())
        return;
    m_owner = owner;
    m_pieces.clear();
    for (Spoken& s : pieces) {
        // This records whether the piece had a control at the start. If that control is deleted
        // later, its QPointer turns null, onScreen returns false, and sayNext skips the piece.
        // Pieces that never had a control, such as message box text, are always spoken.
        const bool shown = s.mark != nullptr;
        m_pieces.push_back({std::move(s), shown});
    }
    sayNext();
}

void Reader::sayNext()
{
    // A piece whose control has gone out of sight since the reading began is stale: skipped.
    while (!m_pieces.empty() && m_pieces.front().shown && !onScreen(m_pieces.front().piece.mark))
        m_pieces.erase(m_pieces.begin());
    if (m_pieces.empty()) {
        m_current = 0;
        setMark(nullptr);
        return;
    }
    Spoken next = std::move(m_pieces.front().piece);
    m_pieces.erase(m_pieces.begin());
    // Ids only grow, so the first utterance gets 1 and 0 stays free to mean that nothing is being
    // heard.
    m_current = ++m_lastId;
    // Without a voice nothing is heard, so nothing is marked either.
    setMark(voiceMissing() ? nullptr : next.mark.data());
    m_voice->say(m_current, next.text);
}

void Reader::finished(int id)
{
    if (id == m_current)
        sayNext();
}

void Reader::stopFor(const QWidget* owner)
{
    // A null m_owner, whether the reading had no window or that window is gone, lets any caller
    // stop it.
    if (m_current != 0 && (m_owner == owner || !m_owner))
        stop();
}

void Reader::stop()
{
    m_pieces.clear();
    const bool reading = m_current != 0;
    m_current = 0;
    m_owner = nullptr;
    setMark(nullptr);
    // The voice is told to stop only when an utterance was actually in progress.
    if (reading && m_voice)
        m_voice->stop();
}

void Reader::unmark(const QObject* control)
{
    if (control && control == m_mark)
        setMark(nullptr);
}

void Reader::setMark(QObject* mark)
{
    if (mark == m_mark)
        return;
    QObject* previous = m_mark;
    m_mark = mark;
    emit markChanged(previous, mark);
}

bool Reader::onScreen(const QObject* control)
{
    if (const auto* e = qobject_cast<const Element*>(control))
        return e->isVisible();
    if (const auto* w = qobject_cast<const QWidget*>(control))
        return w->isVisible();
    // Any other object, including null, counts as off screen.
    return false;
}

QString Reader::spokenLines(const QString& text)
{
    // Pieces are split on CR and blanks are dropped. For example, "Bravo\rAncora" becomes "Bravo.
    // Ancora", while "Bene!\rAvanti" stays "Bene! Avanti".
    QStringList lines = text.split(QChar(13), Qt::SkipEmptyParts);
    QString out;
    for (QString& line : lines) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (!out.isEmpty()) {
            // A line that ends without punctuation ends with a pause of its own.
            const QChar last = out.back();
            if (!QStringLiteral(".!?:;,").contains(last))
                out += QLatin1Char('.');
            out += QLatin1Char(' ');
        }
        out += line;
    }
    return out;
}

QString Reader::spokenText(const QObject* control)
{
    if (const auto* button = qobject_cast<const AniButton*>(control))
        return spokenLines(QString(button->text()).remove(QLatin1Char('&')));
    const auto* e = qobject_cast<const Element*>(control);
    if (!e)
        return {};
    if (const auto* label = qobject_cast<const Label*>(e)) {
        // A named label (a pot place) says which it is, then what it holds and how it stands.
        const QString caption = spokenLines(label->caption());
        const QString state = label->accessibleDescription();
        // For a label named "posto 3", caption "Altitudine" and state "pieno", this gives "posto
        // 3: Altitudine, pieno". With an empty caption and state "vuoto", it gives "posto 3:
        // vuoto".
        if (label->accessibleName().isEmpty())
            return caption;
        QString text = label->accessibleName();
        if (!caption.isEmpty())
            text += QStringLiteral(": ") + caption;
        if (!state.isEmpty())
            text += (caption.isEmpty() ? QStringLiteral(": ") : QStringLiteral(", ")) + state;
        return text;
    }
    return e->accessibleName();
}

} // namespace nimbra::ui
