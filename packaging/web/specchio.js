"use strict";
// The program draws everything on one canvas, where a screen reader finds nothing. The program
// (app/web/mirror.cpp) describes its windows and controls here, and this script keeps a
// mirror of them in the page, invisible and over the canvas: a dialog per window, one element
// per control with its role, name, description and states, placed where the control is drawn,
// so that touch exploration finds it where the child sees it. The mirror takes no pointer input
// (the canvas gets every click and drag); a screen reader's default action on an element runs
// the control's action, the keys typed on it go to the program, and the focus moves in step.
(function () {
  const tela = document.getElementById("qtcanvas");
  const radice = document.createElement("div");
  radice.id = "specchio";
  const stile = document.createElement("style");
  stile.textContent =
    "#specchio { position: fixed; left: 0; top: 0; width: 0; height: 0; pointer-events: none; }" +
    "#specchio .finestra, #specchio .nodo { position: absolute; box-sizing: border-box; margin: 0; padding: 0;" +
    " overflow: hidden; opacity: 0; outline: none; white-space: nowrap; font-size: 12px; }" +
    "#specchio .annunci { position: absolute; left: 0; top: 0; width: 1px; height: 1px; overflow: hidden;" +
    " clip-path: inset(50%); white-space: nowrap; }";
  document.head.appendChild(stile);
  // The program's news: a verdict, a new question; a message box's text interrupts.
  const cortese = document.createElement("div");
  cortese.className = "annunci";
  cortese.setAttribute("aria-live", "polite");
  const urgente = document.createElement("div");
  urgente.className = "annunci";
  urgente.setAttribute("aria-live", "assertive");
  radice.append(cortese, urgente);
  document.body.appendChild(radice);

  const finestre = new Map();  // window id -> { el, nodi: Map(id -> element) }
  const elementi = new Map();  // control id -> element
  let ultimoFuoco = 0;
  let muovo = false;  // the focus is being moved here to follow the program's

  function modulo() {
    try { return typeof qtLoader !== "undefined" && qtLoader.module ? qtLoader.module() : null; } catch (e) { return null; }
  }

  function imposta(el, nome, valore) {
    if (valore === undefined || valore === null || valore === "") {
      if (el.hasAttribute(nome)) el.removeAttribute(nome);
    } else if (el.getAttribute(nome) !== String(valore)) {
      el.setAttribute(nome, String(valore));
    }
  }

  function posiziona(el, d, base) {
    const stile = el.style;
    const l = (d.x - base.x) + "px", t = (d.y - base.y) + "px", w = d.w + "px", h = d.h + "px";
    if (stile.left !== l) stile.left = l;
    if (stile.top !== t) stile.top = t;
    if (stile.width !== w) stile.width = w;
    if (stile.height !== h) stile.height = h;
  }

  function aggiornaNodo(el, n, base) {
    const ruolo = n.ruolo || "";
    imposta(el, "role", ruolo);
    if (ruolo) {
      // A control with a role is named by its label; a plain text says itself.
      imposta(el, "aria-label", n.nome);
      if (el.textContent) el.textContent = "";
    } else {
      imposta(el, "aria-label", null);
      if (el.textContent !== n.nome) el.textContent = n.nome;
    }
    imposta(el, "aria-description", n.descrizione);
    // The status line and the counters are told through the news already.
    imposta(el, "aria-live", ruolo === "status" ? "off" : null);
    imposta(el, "aria-checked", n.spuntato === undefined ? null : n.spuntato);
    imposta(el, "aria-pressed", n.premuto === undefined ? null : n.premuto);
    imposta(el, "aria-disabled", n.disabilitato ? "true" : null);
    imposta(el, "tabindex", n.focus && !n.nascosto ? "0" : null);
    imposta(el, "data-azione", n.azione ? "1" : null);
    if (el.hidden !== !!n.nascosto) el.hidden = !!n.nascosto;
    posiziona(el, n, base);
  }

  function togli(id) {
    const f = finestre.get(id);
    if (!f) return;
    for (const nodo of f.nodi.keys()) elementi.delete(nodo);
    f.el.remove();
    finestre.delete(id);
  }

  // Moves the page's focus onto an element, without the page telling the program back.
  function metti(el) {
    if (document.activeElement === el) return;
    muovo = true;
    try { el.focus({ preventScroll: true }); } finally { muovo = false; }
  }

  window.nimbraSpecchio = {
    // The canvas's box on the page, in CSS pixels.
    tela: function () {
      const r = tela.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    },

    // A window and every control in it, as they are now.
    finestra: function (testo) {
      const d = JSON.parse(testo);
      let f = finestre.get(d.id);
      if (!f) {
        const el = document.createElement("div");
        el.className = "finestra";
        el.dataset.id = d.id;
        el.tabIndex = -1;
        radice.insertBefore(el, cortese);
        f = { el: el, nodi: new Map() };
        finestre.set(d.id, f);
      }
      imposta(f.el, "role", d.ruolo);
      imposta(f.el, "aria-label", d.nome);
      imposta(f.el, "aria-description", d.descrizione);
      imposta(f.el, "aria-modal", d.ruolo === "alertdialog" ? "true" : null);
      posiziona(f.el, d, { x: 0, y: 0 });
      const visti = new Set();
      let prima = null;
      for (const n of d.nodi) {
        visti.add(n.id);
        let el = f.nodi.get(n.id);
        if (!el) {
          el = document.createElement("div");
          el.className = "nodo";
          el.dataset.id = n.id;
          f.nodi.set(n.id, el);
          elementi.set(n.id, el);
        }
        aggiornaNodo(el, n, d);
        // In the program's reading order.
        const dove = prima ? prima.nextSibling : f.el.firstChild;
        if (el !== dove) f.el.insertBefore(el, dove);
        prima = el;
      }
      for (const [id, el] of f.nodi) {
        if (!visti.has(id)) {
          el.remove();
          f.nodi.delete(id);
          elementi.delete(id);
        }
      }
    },

    chiudi: togli,

    // Where the program's focus is (a control, or a window with none focused). The page's
    // focus follows when it moves, and whenever it has fallen to the page's body.
    fuoco: function (id) {
      const el = elementi.get(id) || (finestre.get(id) || {}).el;
      const attivo = document.activeElement;
      const perso = !attivo || attivo === document.body || !attivo.isConnected || attivo.closest("[hidden]") !== null;
      if (el && !el.hidden && (id !== ultimoFuoco || perso)) metti(el);
      ultimoFuoco = id;
    },

    annuncia: function (testo, subito) {
      const regione = subito ? urgente : cortese;
      // The same news twice must still be a change, or it would be spoken once.
      regione.textContent = regione.textContent === testo ? testo + "\u00a0" : testo;
    },
  };

  function idDi(evento) {
    const el = evento.target && evento.target.closest ? evento.target.closest(".nodo") : null;
    return el ? Number(el.dataset.id) : 0;
  }

  // A screen reader's default action (a click on the element): the control's own action.
  radice.addEventListener("click", function (evento) {
    const id = idDi(evento);
    const m = modulo();
    evento.preventDefault();
    if (id && m && evento.target.closest("[data-azione]")) m.nimbraSpecchioAzione(id);
  });

  // The page's focus moved onto a control (a screen reader, a tap): the program's follows.
  radice.addEventListener("focusin", function (evento) {
    const id = idDi(evento);
    const m = modulo();
    if (!muovo && id && m) m.nimbraSpecchioFuoco(id);
  });

  // Keys typed while the focus is in the mirror are the program's, as on the canvas: Tab and
  // Shift+Tab move its focus (and so this one), Space and Enter act, Escape answers a box.
  function inoltra(evento) {
    const copia = new KeyboardEvent(evento.type, {
      key: evento.key, code: evento.code, location: evento.location, repeat: evento.repeat,
      ctrlKey: evento.ctrlKey, shiftKey: evento.shiftKey, altKey: evento.altKey, metaKey: evento.metaKey,
      keyCode: evento.keyCode, which: evento.which, charCode: evento.charCode, bubbles: true, cancelable: true,
    });
    const presa = !tela.dispatchEvent(copia);
    if (presa || evento.key === "Tab") evento.preventDefault();
    evento.stopPropagation();
  }
  radice.addEventListener("keydown", inoltra);
  radice.addEventListener("keyup", inoltra);
})();
