#!/usr/bin/python3
"""Reading aloud in the page: headless Chromium speaks through speech-dispatcher
(--enable-speech-dispatcher), whose output module writes down what it is asked to say
(tests/lib_speech.sh). Run by tests/web_speech.sh, which sets up the homes and ends the daemons.

    web_speech.py TEST-DIR OUT-DIR VOICE-HOME MUTE-HOME SAID-FILE [--bench RUNS]

VOICE-HOME holds a recording speech-dispatcher, MUTE-HOME one that cannot start. The page is
watched from inside: every use of speechSynthesis is counted, each utterance handed to it is
timed (speak(), then its start event: the daemon's output module took it), and a 10 ms timer
notes the longest stall of the page's thread, where the program runs.
"""
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import web_chromium as wc  # noqa: E402
from web_chromium import fail, run, words  # noqa: E402
from fattori_key import RIGHT_BOX  # noqa: E402

NO_VOICE = "Nessuna voce italiana su questo computer"
EFFECTS = ["Riduce le differenze di temperatura", "Frena l'azione dei venti", "Diminuisce la temperatura",
           "Aumenta la temperatura", "Maggiore o minore energia solare ricevuta dalla terra",
           "Rende il clima meno secco", "Aumenta le differenze di temperatura"]
FATTORI = "Fattori Climatici"

# Put in every document before the program: counts what is asked of speechSynthesis, times
# each utterance and the child's clicks, and keeps the stalls of a 10 ms timer.
WATCH = r"""
(() => {
  const log = window.__voce = {calls: [], spoken: [], ups: [], stalls: [], longestCall: 0};
  const proto = SpeechSynthesis.prototype;
  for (const name of ["speak", "cancel", "getVoices", "pause", "resume", "addEventListener", "removeEventListener"]) {
    const original = proto[name] || EventTarget.prototype[name];
    proto[name] = function (...args) {
      log.calls.push(name);
      const began = performance.now();
      try { return call.apply(this, args); } finally { log.longestCall = Math.max(log.longestCall, performance.now() - began); }
    };
    const call = function (...args) {
      if (name === "speak") {
        const u = args[0];
        const entry = {text: u.text, at: performance.now(), lang: u.lang, rate: u.rate, voice: u.voice && u.voice.name};
        log.spoken.push(entry);
        u.addEventListener("start", () => { entry.start = performance.now(); });
        u.addEventListener("end", () => { entry.end = performance.now(); });
        u.addEventListener("error", e => { entry.error = e.error; });
      }
      return original.apply(this, args);
    };
  }
  for (let o = window; o; o = Object.getPrototypeOf(o)) {
    const d = Object.getOwnPropertyDescriptor(o, "speechSynthesis");
    if (d && d.get) {
      Object.defineProperty(o, "speechSynthesis", {configurable: true, enumerable: d.enumerable,
        get() { log.calls.push("speechSynthesis"); return d.get.call(this); }});
      break;
    }
  }
  for (const kind of ["pointerup", "touchend"])
    document.addEventListener(kind, () => log.ups.push(performance.now()), true);
  let last = performance.now();
  setInterval(() => {
    const now = performance.now();
    if (now - last > 15) log.stalls.push([last, now - last]);
    last = now;
  }, 10);
})();
"""


class Speaking:
    def __init__(self, folder, out, home, said):
        os.environ["HOME"] = home
        self.page = wc.Page(folder, out, args=["--enable-speech-dispatcher"])
        self.page.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH})
        self.page.viewport(*wc.PAGE)
        self.said = said

    def log(self):
        return self.page.driver.execute_script("return window.__voce")

    def lines(self):
        with open(self.said, encoding="utf-8") as f:
            return [line.rstrip("\n").split("|", 3) for line in f if line.count("|") >= 3]

    def heard(self, text, seconds=10, message=None):
        return self.page.wait(lambda: any(words(l[3]) == words(text) for l in self.lines()), seconds,
                              message or "not heard: %r (heard %r)" % (text, [l[3] for l in self.lines()][-5:]))

    def switch(self):
        return self.page.item("NIMBRA", "ChkLeggi")

    def spoken_after(self, text, since):
        """The first utterance with this text handed to speechSynthesis after `since` (page ms)."""
        return next((s for s in self.log()["spoken"] if words(s["text"]) == words(text) and s["at"] >= since), None)

    def longest_stall(self, start, end):
        return max([gap for at, gap in self.log()["stalls"] if at + gap >= start and at <= end] + [0])

    def now(self):
        return self.page.driver.execute_script("return performance.now()")

    def close(self):
        self.page.close()


def factor_on_show(page):
    return next((words(i["text"]) for i in page.window(FATTORI)["items"]
                 if i["shown"] and i["name"].startswith("LBLProblema(")), None)


def controlla_wrong(s, report_times):
    """A wrong box, then "Controlla": the verdict is heard; notes the click's latencies. With
    report_times None the switch is off: returns the page's longest stall in the 100 ms after
    the click."""
    page = s.page
    if report_times is None:
        page.click(page.item(FATTORI, text="cambia"))
    factor = factor_on_show(page)
    wrong = next(i for i in page.window(FATTORI)["items"] if i["shown"] and i["name"].startswith("Label3(")
                 and words(i["text"]) != RIGHT_BOX[factor])
    page.click(wrong)
    time.sleep(0.3)
    before = s.now()
    page.click(page.item(FATTORI, text="Controlla"))
    verdict = "Controlla bene!!!"
    if report_times is None:
        page.wait(lambda: page.text(FATTORI, "Label4") == verdict, 5, "no verdict with the switch off")
        up = max(u for u in s.log()["ups"] if u >= before)
        return s.longest_stall(up, up + 100)
    entry = page.wait(lambda: (lambda e: e if e and "start" in e else None)(s.spoken_after(verdict, before)), 10,
                      "the verdict %r never started in the browser's voice" % verdict)
    up = max(u for u in s.log()["ups"] if u >= before and u <= entry["at"])
    s.heard(verdict, 5)
    report_times.append((entry["at"] - up, entry["start"] - up, s.longest_stall(up, max(entry["start"], up + 100))))
    return factor


def test_voice(folder, out, home, said, report, runs=0):
    """Switch on by a click; "Fattori climatici" heard and marked; a wrong answer's verdict;
    "Ascolta"; everything in Italian and a little slower. With runs, the bench's clicks."""
    s = Speaking(folder, out, home, said)
    page = s.page
    try:
        page.open()
        # Off, and "Ascolta" never pressed: the page's speech service is not even looked at,
        # whatever the child points at.
        page.mouse("mouseMoved", *page.point(page.item("NIMBRA", text="Fattori climatici")))
        time.sleep(1)
        page.click(page.item("NIMBRA", text="In viaggio"))
        page.wait(lambda: page.window("In Viaggio"), 10, "In viaggio did not open")
        time.sleep(1)
        wc.close_box(page, "In Viaggio")
        # "Controlla" with the switch off: what the page's own work stalls it, for comparison.
        page.click(page.item("NIMBRA", text="Fattori climatici"))
        page.wait(lambda: page.window(FATTORI), 10, "\"Fattori climatici\" did not open")
        time.sleep(0.5)
        silent = [controlla_wrong(s, None) for _ in range(max(3, runs // 2))]
        wc.close_box(page, FATTORI)
        if s.log()["calls"]:
            fail("speechSynthesis was used with the switch off: %r" % s.log()["calls"][:10])
        if s.switch()["checked"]:
            fail("the switch is on at the start")
        page.shot("speech-menu-off")
        report.append("switch off: no use of speechSynthesis while pointing, opening and closing a window")

        start = s.now()
        page.click(s.switch())
        page.wait(lambda: s.switch()["checked"], 5, "a click did not turn the switch on")
        s.heard("Leggi ad alta voce", 20, "turning the switch on said nothing")
        first = s.spoken_after("Leggi ad alta voce", start)
        connect_stall = s.longest_stall(start, first.get("start", first["at"]))
        page.shot("speech-menu-on")
        voices = page.driver.execute_script(
            "return speechSynthesis.getVoices().map(v => [v.name, v.lang, v.localService, v.default])")
        italian = [v for v in voices if v[1].lower().replace("_", "-").startswith("it")]
        report.append("switch on by a click: \"Leggi ad alta voce\" heard %.0f ms after the click (first connection);"
                      " Chromium lists %d voices, %d Italian: %s; spoken with %r (%s), rate %s"
                      % ((first.get("start") or first["at"]) - start, len(voices), len(italian),
                         ", ".join("%s (%s)" % (v[0], v[1]) for v in italian[:5]), first["voice"], first["lang"],
                         first["rate"]))

        page.click(page.item("NIMBRA", text="Fattori climatici"))
        page.wait(lambda: page.window(FATTORI), 10, "\"Fattori climatici\" did not open")
        s.heard("Clicca sul fattore climatico giusto", 10, "the instruction of \"Fattori climatici\" was not heard")
        factor = factor_on_show(page)
        mark = next(i["name"] for i in page.window(FATTORI)["items"]
                    if i["shown"] and i["name"].startswith("LBLProblema("))
        # Marked while it is heard (a second, in the recording voice), and unmarked after.
        page.wait(lambda: page.state()["marked"] == mark, 10, "the factor %r was never marked" % factor)
        page.shot("speech-fattori-marked")
        s.heard(factor, 5, "the factor %r was not heard" % factor)
        page.wait(lambda: page.state()["marked"] == "", 10, "the mark stayed after the factor was heard")
        report.append("Fattori climatici: the instruction and the factor (%s) heard; the factor marked while heard,"
                      " the mark gone after" % factor)

        times = []
        controlla_wrong(s, times)
        report.append("a wrong answer, then \"Controlla\": \"Controlla bene!!!\" heard")

        open(said, "w").close()
        page.click(page.item(FATTORI, text="Ascolta"))
        s.heard(EFFECTS[-1], 20, "\"Ascolta\" did not read the last choice")
        said_now = [words(l[3]) for l in s.lines()]
        order = [said_now.index(t) for t in [factor] + EFFECTS if t in said_now]
        if len(order) != 8 or order != sorted(order):
            fail("\"Ascolta\" did not read the factor, then the seven choices in order: %r" % said_now)
        report.append("\"Ascolta\": the factor, then the seven choices in order")

        # A new reading cuts the one in progress: "cambia" during "Ascolta" is heard at once,
        # and the rest of the choices never.
        open(said, "w").close()
        page.click(page.item(FATTORI, text="Ascolta"))
        s.heard(EFFECTS[0], 10, "\"Ascolta\" did not reach the first choice")
        page.click(page.item(FATTORI, text="cambia"))
        s.heard(factor_on_show(page), 5, "the new factor was not heard after \"cambia\"")
        time.sleep(2)
        late = [l[3] for l in s.lines() if words(l[3]) in EFFECTS[2:]]
        if late:
            fail("choices of the cut reading were still heard: %r" % late)
        calls = [c for c in s.log()["calls"] if c != "speechSynthesis"]
        if any(c == "speak" and (k == 0 or calls[k - 1] != "cancel") for k, c in enumerate(calls)):
            fail("a text was handed to speechSynthesis without cutting the last: %r" % calls[-12:])
        report.append("\"cambia\" during \"Ascolta\": the new factor heard at once, no choice after it; every"
                      " speak() came right after a cancel()")

        for _ in range(runs):
            page.click(page.item(FATTORI, text="cambia"))
            time.sleep(0.5)
            controlla_wrong(s, times)
        bad = [l for l in s.lines() + [] if l[0] != "it" or not l[1].startswith("-")]
        if bad or not s.lines():
            fail("utterances not in Italian or not slower than the default: %r" % bad[:3])
        report.append("every utterance in Italian (\"it\"), at rate %s of the module's scale (0 the default)"
                      % sorted({l[1] for l in s.lines()}))
        wc.check_console(page, report)
        return times, connect_stall, max(silent), s.log()["longestCall"]
    finally:
        s.close()


def test_leggi(folder, out, home, said, report):
    """?leggi in the link: the switch is on from the start, and the question is heard."""
    s = Speaking(folder, out, home, said)
    page = s.page
    try:
        page.driver.get(page.url + "?leggi")
        page.wait(lambda: page.menu(), 60, "the menu never showed with ?leggi")
        if not s.switch()["checked"]:
            fail("?leggi did not turn the switch on")
        page.shot("speech-menu-leggi")
        # The pointer rests on a button before the child has clicked anywhere: a browser that
        # speaks only after a click refuses the words ("not-allowed"), and the voice stays.
        page.mouse("mouseMoved", *page.point(page.item("NIMBRA", text="Fattori climatici")))
        rested = page.wait(lambda: (lambda e: e if e and ("end" in e or "error" in e) else None)(
            s.spoken_after("Fattori climatici", 0)), 10, "resting on a menu button read nothing with ?leggi")
        page.wait(lambda: page.state()["marked"] == "", 5, "the mark stayed on the rested button")
        if s.switch()["tip"]:
            fail("words refused before the first click turned the voice to %r" % s.switch()["tip"])
        report.append("?leggi, pointer resting on a button before any click: %s"
                      % ("refused by the browser (%s); the mark went and the voice stayed" % rested["error"]
                         if "error" in rested else "heard"))
        page.click(page.item("NIMBRA", text="In viaggio"))
        page.wait(lambda: page.window("In Viaggio"), 10, "In viaggio did not open")
        questions = ["Secondo te che clima ci sarà nella zona che deve raggiungere questo bambino?",
                     "Devi andare in vacanza in un paese lontano e sconosciuto, prima di preparare la valigia ti devi"
                     " informare su:"]
        page.wait(lambda: any(words(l[3]) in questions for l in s.lines()), 20,
                  "with ?leggi the question of In viaggio was not heard (%r)" % [l[3] for l in s.lines()])
        report.append("?leggi: the switch on from the start; the question of In viaggio heard")
        wc.check_console(page, report)
    finally:
        s.close()


def test_mute(folder, out, home, said, report):
    """No speech-dispatcher: the switch and "Ascolta" show there is no voice; the game plays on."""
    open(said, "w").close()
    s = Speaking(folder, out, home, said)
    page = s.page
    try:
        page.open()
        if s.switch()["tip"]:
            fail("the switch shows no voice before anyone asked")
        start = time.monotonic()
        page.click(s.switch())
        page.wait(lambda: s.switch()["tip"] == NO_VOICE, 30, "the switch does not show that there is no voice")
        waited = time.monotonic() - start
        page.shot("speech-no-voice")
        page.click(page.item("NIMBRA", text="Fattori climatici"))
        page.wait(lambda: page.window(FATTORI), 10, "\"Fattori climatici\" did not open without a voice")
        time.sleep(0.5)
        if page.item(FATTORI, text="Ascolta")["tip"] != NO_VOICE:
            fail("\"Ascolta\" does not show that there is no voice")
        wc.play_fattori(page, "pointer")
        page.shot("speech-no-voice-fattori")
        if s.lines():
            fail("something was recorded without a daemon: %r" % s.lines()[:3])
        report.append("no daemon: the switch and \"Ascolta\" show %r (after %.1f s), \"Fattori climatici\" won"
                      " without a voice" % (NO_VOICE, waited))
        wc.check_console(page, report)
    finally:
        s.close()


def end_daemon():
    """The daemon outlives the browser: each page of the test starts its own."""
    subprocess.run(["bash", "-c", "source %s/lib_speech.sh; speech_daemon_end" % HERE], check=True)


def main(report):
    folder, out, home, mute, said = sys.argv[1:6]
    runs = int(sys.argv[7]) if sys.argv[6:7] == ["--bench"] else 0
    os.makedirs(out, exist_ok=True)
    times, connect_stall, silent, longest_call = test_voice(folder, out, home, said, report, runs)
    if runs:
        # The bench's table instead of the test's lines.
        report[:] = bench(times, connect_stall, silent, longest_call)
        return
    end_daemon()
    test_leggi(folder, out, home, said, report)
    end_daemon()
    test_mute(folder, out, mute, said, report)
    speak, start, stall = times[0]
    report.append("\"Controlla\" to speechSynthesis.speak %.1f ms, to the start of the words %.1f ms; longest"
                  " stall of the page %.1f ms (switch on, first connection: %.1f ms; the same click with the"
                  " switch off: %.1f ms); longest call to speechSynthesis %.1f ms"
                  % (speak, start, stall, connect_stall, silent, longest_call))


def bench(times, connect_stall, silent, longest_call):
    speak = sorted(t[0] for t in times)
    start = sorted(t[1] for t in times)
    stall = max([t[2] for t in times] + [connect_stall])
    lines = ["Lettura ad alta voce nella pagina (Chromium senza finestra, speech-dispatcher)"]
    lines.append("  clic su Controlla -> speechSynthesis.speak (%d clic): mediana %.1f ms, massimo %.1f ms"
                 % (len(speak), statistics.median(speak), speak[-1]))
    lines.append("  clic su Controlla -> inizio della frase nel servizio vocale: mediana %.1f ms, 90%% entro %.1f ms,"
                 " massimo %.1f ms (obiettivo <= 100 ms) %s"
                 % (statistics.median(start), start[len(start) * 9 // 10], start[-1],
                    "OK" if start[-1] <= 100 else "OLTRE"))
    # The target is what speech blocks: the page's own drawing after "Controlla" stalls it as
    # long with the switch off, so the voice's share is what the switch adds over that, or its
    # longest call into speechSynthesis (which runs on the page's thread), whichever is more.
    share = max(longest_call, stall - silent)
    lines.append("  pausa più lunga della pagina (timer da 10 ms, prima connessione compresa): %.1f ms" % stall)
    lines.append("    durante la prima connessione %.1f ms, durante i clic %.1f ms; chiamata più lunga a"
                 " speechSynthesis %.1f ms" % (connect_stall, max(t[2] for t in times), longest_call))
    lines.append("  la stessa pausa con l'interruttore spento, per confronto: %.1f ms" % silent)
    lines.append("  pausa dovuta alla voce (oltre quella a interruttore spento, o la chiamata più lunga): %.1f ms"
                 " (obiettivo <= 50 ms) %s" % (share, "OK" if share <= 50 else "OLTRE"))
    return lines


if __name__ == "__main__":
    sys.exit(run(main))
