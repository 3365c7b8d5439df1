#pragma once
#include "ui/voice.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace nimbra::ui {

class Element;

// One piece of a reading: the words, and the control that shows them (marked while heard).
struct Spoken {
    QString text;
    QPointer<QObject> mark;  // an Element or a button; none for a message box
};

// "Leggi ad alta voce": the one switch, off at every start, and the reading itself. A new
// reading cuts the one in progress (never a queue of stale phrases); the pieces of one
// reading follow each other, each marked on screen while it is heard.
class Reader : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kNoVoice = "Nessuna voce italiana su questo computer";

    bool isOn() const { return m_on; }
    // Turning it on opens the speech service in the background; off cuts any reading.
    void setOn(bool on);

    // Whether the last try found no voice: the switch and "Ascolta" then say so.
    bool voiceMissing() const;

    // While the switch is on: reads the pieces in order for the window `owner`.
    void read(const QWidget* owner, std::vector<Spoken> pieces);
    void read(const QWidget* owner, const QString& text, QObject* mark = nullptr) { read(owner, {{text, mark}}); }
    // Reads whatever the switch says ("Ascolta").
    void readAnyway(const QWidget* owner, std::vector<Spoken> pieces);
    // What a child points at (mouse rest, touch, keyboard focus): an element's words.
    void point(const QWidget* owner, QObject* control);
    // The window closes: what it was reading stops.
    void stopFor(const QWidget* owner);
    void stop();

    // The control marked now as being read, if any.
    QObject* marked() const { return m_mark; }
    // A control that goes out of sight takes its mark with it; the words go on.
    void unmark(const QObject* control);

    Voice& voice() const { return *m_voice; }
    // Installs a voice and returns the previous one; nullptr puts back the silent one.
    std::unique_ptr<Voice> setVoice(std::unique_ptr<Voice> voice);

    // The words a control says: a box its caption, a card its ingredient, a pot place its
    // number and what it holds ("posto 3: Altitudine", "posto 3: vuoto"), a button its caption.
    static QString spokenText(const QObject* control);
    // Multi-line program texts (joined by CR) as one utterance with a pause for each line.
    static QString spokenLines(const QString& text);
    // Whether a control is on screen: shown, in a window that is shown.
    static bool onScreen(const QObject* control);

signals:
    void switched(bool on);
    void voiceChanged();
    void markChanged(QObject* previous, QObject* now);

private:
    void start(const QWidget* owner, std::vector<Spoken> pieces);
    void sayNext();
    void setMark(QObject* mark);
    void finished(int id);

    std::unique_ptr<Voice> m_voice;
    bool m_on = false;
    // What is left of the reading, after the one being heard; with whether each had a control.
    struct Pending {
        Spoken piece;
        bool shown;
    };
    std::vector<Pending> m_pieces;
    QPointer<const QWidget> m_owner;
    QPointer<QObject> m_mark;
    int m_current = 0;  // id of the utterance being heard, 0 for none
    int m_lastId = 0;
};

Reader& reader();

} // namespace nimbra::ui
