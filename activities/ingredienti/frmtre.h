#pragma once
#include "activities/activity.h"
#include "ui/form.h"

#include <QCursor>
#include <QString>

#include <cstdint>
#include <functional>

class QDrag;
class QKeyEvent;
class QLabel;
class QTouchEvent;

namespace nimbra::ingredienti {

// The private type of a dragged ingredient card; the pot accepts nothing else.
inline const QString kTipoIngrediente = QStringLiteral("application/x-nimbra-ingrediente");

// "Gli ingredienti del clima": the child drags seven of twelve picture cards into a cooking
// pot and has the pot judged. The pot is the seven place labels LblIngr(0..6) themselves.
class FrmTre : public ui::Form {
    Q_OBJECT
public:
    FrmTre();

    // Load step: empty pot, shared score reset, PreparaPentolone.
    void Form_Load();
    void PreparaPentolone();
    void ControllaPentolone();
    // Puts IngredienteTrascinato into the first empty place; a full pot stays as it is.
    void DropNelPentolone();

    // Event handlers; an index outside the controls shows the guard message and closes the window.
    void picOption_MouseMove(int index);
    void picOption_MouseDown(int index, Qt::MouseButton button);
    void Image2_DragDrop();
    void LblIngr_DragDrop(int index);
    void LblIngr_DblClick(int index);
    void AniPushButton1_Click();  // "Controlla"
    void AniPushButton2_Click();  // "cambia"
    void AniPushButton5_Click();  // "azzera conteggio"

    // Without dragging: Space, Enter or a screen reader's action on card `index` puts it into
    // the pot as a drop on the pot would; a click or tap on a card without moving chooses it,
    // and a click or tap on the pot or a place then puts the chosen card in.
    void mettiNelPentolone(int index);
    void scegliCarta(int index);
    // The chosen card, or -1.
    int cartaScelta() const { return m_cartaScelta; }

    // Reading aloud: the instruction; the choices are the twelve cards in keyboard order.
    std::vector<ui::Spoken> spokenQuestion() const override;
    std::vector<ui::Spoken> spokenChoices() const override;

    QString IngredienteTrascinato() const { return m_ingredienteTrascinato; }
    int16_t NumDoppioni() const { return m_numDoppioni; }

    // The drag of card `index`, ready to run: private data, drag icon, source = this window.
    QDrag* preparaTrascinamento(int index);
    // Tests take over the moment a drag would run its blocking loop; the hook receives the
    // prepared drag instead of QDrag::exec. Pass nullptr for the real drag.
    void setDragHook(std::function<void(QDrag*)> hook) { m_dragHook = std::move(hook); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void casoNonContemplato();
    void mostraContatori();
    void svuotaPentolone();
    bool toccoSuCarta(int index, QTouchEvent* event);
    // A place's caption and colour, with what they say to a screen reader.
    void scriviPosto(int index, const QString& ingrediente);
    void coloraPosto(int index, QRgb colore);
    void descriviPosto(int index);
    // The first place without an ingredient, or -1 for a full pot.
    int primoPostoVuoto() const;
    // A press or a tap on the pot (place -1) or a place while a card is chosen; the place
    // the card went into, or -1.
    int usaScelta(int posto);

    QString m_ingredienteTrascinato;
    int16_t m_numDoppioni = 0;
    QCursor m_manina;
    std::function<void(QDrag*)> m_dragHook;
    // A finger drag has no native drag loop: the card's drag icon follows the finger instead.
    QLabel* m_iconaTocco = nullptr;
    int m_cartaToccata = -1;
    QPoint m_inizioTocco;
    int m_cartaScelta = -1;
    // Set by a drop in this window: a press on a card that ends without one, where it
    // began, was a click that chooses the card.
    bool m_rilasciato = false;
    // The place the last click on a place filled with the chosen card, or -1.
    int m_postoDelClic = -1;
};

// Builds the activity window and runs its load step.
ui::Form* createFrmTre();

// "Gli ingredienti del clima" in the program: the third step of the menu's staircase.
inline constexpr activities::ActivityInfo kActivity{
    .name = "FrmTre", .title = "Gli ingredienti del clima", .icon = ":/assets/icon_thermo_red.svg",
    .menu = {.slot = 2, .caption = "Gli ingredienti del clima"}, .create = &createFrmTre};

} // namespace nimbra::ingredienti
