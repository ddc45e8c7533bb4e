#!/usr/bin/python3
# A blind player's game, played through the accessibility bus alone: keys go in through AT-SPI's
# key synthesis, controls are found and operated through AT-SPI, and every event a screen reader
# speaks from is recorded. After each step the script checks what a screen reader would have
# been told: the window's name when a window is activated, the focused control's name, role
# and description when the focus lands, and a new name or description of the focused control.
# Usage: atspi_play.py QUIBGAME TRANSCRIPT
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

GAME, TRANSCRIPT = sys.argv[1], sys.argv[2]
SHOTS = os.path.dirname(TRANSCRIPT)


def shot(name):
    # For a look at the windows as a sighted player sees them; no check depends on it.
    subprocess.run(["import", "-window", "root", os.path.join(SHOTS, f"e2e-atspi-{name}.png")],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
R = pyatspi.Registry
failures = []
transcript = []
told = []      # what a screen reader says, since the last step
events = []    # every recorded event, since the last step
focus = None   # the object a screen reader believes has the keyboard
last_event = [0.0]


def safe(f, default=""):
    try:
        return f()
    except Exception:
        return default


def describe(o):
    return f"{safe(o.getRoleName)} '{safe(lambda: o.name)}'"


def on_event(e):
    global focus
    src = e.source
    kind = e.type
    last_event[0] = time.monotonic()
    events.append((kind, src, e.detail1, safe(lambda: e.any_data, None)))
    if kind.startswith("window:activate"):
        told.append(f"Fenster: {safe(lambda: src.name)} ({safe(src.getRoleName)})")
    elif kind.startswith("focus"):
        focus = src
        desc = safe(lambda: src.description)
        told.append(f"Fokus: {safe(lambda: src.name)} ({safe(src.getRoleName)})" +
                    (f" – {desc}" if desc else ""))
    elif kind == "object:property-change:accessible-description" and safe(lambda: src == focus, False):
        told.append(f"Beschreibung: {safe(lambda: src.description)}")
    elif kind == "object:property-change:accessible-name" and safe(lambda: src == focus, False):
        told.append(f"Name: {safe(lambda: src.name)}")


for kind in ["focus:", "window:activate", "object:state-changed:focused",
             "object:state-changed:showing", "object:property-change:accessible-name",
             "object:property-change:accessible-description", "object:text-changed"]:
    R.registerEventListener(on_event, kind)


def pump(seconds):
    ctx = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while ctx.pending():
            ctx.iteration(False)
        time.sleep(0.02)


def step(title, seconds=0.8):
    """Waits for the events of the last action (at least `seconds`, then until the bus has been
    quiet for half a second, at most ten seconds on a busy machine); returns what the screen
    reader was told."""
    pump(seconds)
    end = time.monotonic() + 10
    while time.monotonic() - last_event[0] < 0.5 and time.monotonic() < end:
        pump(0.1)
    said = list(told)
    transcript.append(f"== {title}")
    transcript.extend("   " + s for s in said)
    told.clear()
    return said, list_and_clear_events()


def list_and_clear_events():
    out = list(events)
    events.clear()
    return out


def check(cond, what):
    if not cond:
        failures.append(what)
        transcript.append(f"!! FEHLER: {what}")
        print(f"FAIL: {what}", flush=True)


def expect_told(said, text, what):
    check(any(text in s for s in said), f"{what}: nothing told containing '{text[:70]}'")


# Keys: X key codes of the standard keyboard map (XTEST through AT-SPI's registry).
KEYCODES = {"alt": 64, "shift": 50}


def key(sym, wait=0.3):
    R.generateKeyboardEvent(sym, None, pyatspi.KEY_SYM)
    pump(wait)


def combo(modifier, sym, wait=0.3):
    R.generateKeyboardEvent(KEYCODES[modifier], None, pyatspi.KEY_PRESS)
    pump(0.05)
    R.generateKeyboardEvent(sym, None, pyatspi.KEY_SYM)
    pump(0.05)
    R.generateKeyboardEvent(KEYCODES[modifier], None, pyatspi.KEY_RELEASE)
    pump(wait)


def open_menu(letter):
    """Opens a menu of the main window with Alt+letter and waits until it has the keyboard. A
    window's activation that the window manager hands on late (after a window closed) takes the
    keyboard back from a menu opened in that moment, as it would from a player that quick: the
    menu is then opened again."""
    for _ in range(3):
        combo("alt", XK[letter])
        end = time.monotonic() + 5
        while time.monotonic() - last_event[0] < 0.4 and time.monotonic() < end:
            pump(0.1)
        if safe(lambda: focus.getRoleName()) == "menu item":
            return
    check(False, f"the menu of Alt+{letter.upper()} did not keep the keyboard")


def type_text(text):
    for ch in text:
        R.generateKeyboardEvent(0, ch, pyatspi.KEY_STRING)
        pump(0.05)
    pump(0.3)


XK = dict(BackSpace=0xff08, Tab=0xff09, Return=0xff0d, Up=0xff52, Down=0xff54, space=0x20, F1=0xffbe, F2=0xffbf, F4=0xffc1,
          F5=0xffc2, F9=0xffc6, a=0x61, b=0x62, d=0x64, h=0x68, j=0x6a, l=0x6c, o=0x6f, s=0x73)


def app():
    for a in R.getDesktop(0):
        if a is not None and safe(lambda: a.name) == "QuibGame":
            return a
    return None


def window(name_part):
    a = app()
    if a is None:
        return None
    for w in a:
        if name_part in safe(lambda: w.name) and safe(
                lambda: w.getState().contains(pyatspi.STATE_SHOWING), False):
            return w
    return None


def find(root, role, name=None, showing=True):
    def match(o):
        if safe(o.getRoleName) != role:
            return False
        n = safe(lambda: o.name)
        if name is not None and not (name(n) if callable(name) else name in n):
            return False
        return not showing or safe(lambda: o.getState().contains(pyatspi.STATE_SHOWING), False)
    return pyatspi.findDescendant(root, match) if root is not None else None


def text_of(o):
    t = safe(o.queryText, None)
    return t.getText(0, -1) if t is not None else None


def question_now():
    main = window("DEMOVERSION")
    label = find(main, "label", None)
    # The question is the first label of the window (the screen reader's reading order).
    return text_of(label) if label is not None else None


def do_action(o, names):
    act = o.queryAction()
    for i in range(act.nActions):
        if act.getName(i) in names:
            act.doAction(i)
            return True
    check(False, f"{describe(o)} has none of the actions {names}")
    return False


def answered(title, before):
    said, _ = step(title)
    q = question_now()
    check(bool(q) and q != before, f"{title}: the question did not change")
    if q:
        expect_told(said, q[:60], f"{title}: the new question")
    return q


def no_events_from(win_name, seconds, what):
    pump(seconds)
    evs = list_and_clear_events()
    told.clear()
    noisy = []
    for kind, src, _, _ in evs:
        top = src
        for _ in range(12):
            parent = safe(lambda: top.parent, None)
            if parent is None or safe(parent.getRoleName) == "application":
                break
            top = parent
        if win_name in safe(lambda: top.name):
            noisy.append(f"{kind} {describe(src)}")
    check(not noisy, f"{what}: {len(noisy)} events from a hidden window: {noisy[:3]}")


env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
game = subprocess.Popen([GAME], env=env)
try:
    # --- Start window: the splash, then the choices with the third tick.
    for _ in range(100):
        pump(0.1)
        if window("Anti KXQ") is not None:
            break
    start = window("Anti KXQ")
    check(start is not None, "start window not on the bus")
    # The choices appear with the start window's third tick.
    for _ in range(150):
        pump(0.1)
        if find(start, "push button", "OK") is not None:
            break
    said, _ = step("Startfenster mit den Wahlmöglichkeiten")
    shot("1-start")
    check(safe(start.getRoleName) == "frame", f"start window role {safe(start.getRoleName)}")
    # The window's activation comes as it is mapped, which on a slow machine can be before the
    # game's accessibility bridge is connected; then it must at least be the active window, and
    # the focus on it as the choices appear (checked next) names it.
    check(any("Fenster: 3 Level - Demo" in s for s in said) or
          safe(lambda: start.getState().contains(pyatspi.STATE_ACTIVE), False),
          "start window neither told as activated nor active")
    expect_told(said, "Fokus: 3 Level - Demo: Anti KXQ Adventure Game (frame) – Wähle eine Option",
                "where the keyboard is as the choices appear")

    key(XK["Tab"])
    key(XK["Down"])
    said, _ = step("Tab, Pfeil nach unten")
    expect_told(said, "Ich möchte  ein neues Spiel", "the chosen option")
    combo("alt", XK["o"])
    said, _ = step("Alt+O: Personalien", 1.2)
    expect_told(said, "Fenster: Personalien (dialog)", "personal data window")
    expect_told(said, "Fokus: Name (text)", "name box")

    type_text("Blindfisch")
    # A joke field shows something else than what is typed: only what it shows is told.
    key(XK["Tab"])
    step("Tab: Grösse")
    type_text("xy")
    _, evs = step("xy getippt")
    field = find(window("Personalien"), "text", "Grösse")
    shown = text_of(field) if field is not None else None
    inserted = [d for k, src, _, d in evs if k.startswith("object:text-changed:insert")]
    transcript.append(f"   Feld zeigt {shown!r}, Textereignisse: " +
                      repr([(k.split(":")[-1], d) for k, src, _, d in evs if "text-changed" in k]))
    check(shown and shown != "x", f"the joke field shows its own text: {shown!r}")
    check(inserted and inserted[-1] == shown, f"the last text event tells what the field shows: {inserted!r}")
    key(XK["BackSpace"])
    key(XK["BackSpace"])
    combo("shift", XK["Tab"])
    combo("alt", XK["o"])
    said, _ = step("Name getippt, Alt+O: Hauptfenster", 1.5)
    main = window("DEMOVERSION")
    if os.environ.get("QUIB_ATSPI_DUMP"):
        for o in pyatspi.findAllDescendants(main, lambda o: True):
            print("DUMP", describe(o), safe(lambda: o.description)[:40], text_of(o) if safe(o.queryText, None) else "-")
    check(main is not None and safe(main.getRoleName) == "frame", "main window is a frame")
    expect_told(said, "Fenster: DEMOVERSION", "main window activation")
    q = question_now()
    check(q is not None and q.startswith("Ein Brief vom Amt"), f"first question read as text: {q!r}")
    expect_told(said, "Sofort zum Amt", "first answer has the keyboard")
    expect_told(said, "Ein Brief vom Amt", "the first question where the keyboard lands")
    # The values, read with their captions (the captions are labels of their own).
    level = find(main, "label", lambda n: re.fullmatch(r"Level: -?\d+", n) is not None)
    iq = find(main, "label", lambda n: re.fullmatch(r"IQ: -?\d+", n) is not None)
    check(level is not None and safe(lambda: level.name) == "Level: 1", "level read with caption")
    check(iq is not None and safe(lambda: iq.name) == "IQ: 0", "IQ read with caption")
    hidden = [describe(o) for o in pyatspi.findAllDescendants(
        main, lambda o: safe(o.getRoleName) == "radio button" and
        not safe(lambda: o.getState().contains(pyatspi.STATE_SHOWING), True))]
    check(all("Deine" not in h for h in hidden), f"hidden answers named by the group: {hidden}")

    # --- Answers: the second answer (IQ + 2), then question 11's only answer.
    key(XK["Down"])
    combo("alt", XK["a"])
    q = answered("Pfeil nach unten, Alt+A: Kleingedrucktes", q)
    check(safe(lambda: iq.name) == "IQ: 2", f"IQ after the small print: {safe(lambda: iq.name)}")
    combo("shift", XK["Tab"])
    key(XK["space"])
    combo("alt", XK["a"])
    q = answered("Umschalt+Tab, Leertaste, Alt+A: zum Amt", q)

    # --- F5: save under a typed name.
    key(XK["F5"])
    said, _ = step("F5: Speichern", 1.0)
    expect_told(said, "Fenster: QuibGame - Spiel speichern (dialog)", "save window by name")
    expect_told(said, "Fokus: Bezeichnung des Spiels", "save name box")
    type_text("Blind gespeichert")
    key(XK["Return"])
    said, _ = step("Name getippt, Enter: gespeichert")
    expect_told(said, "Gespeichert: Blind gespeichert", "saving")
    key(XK["Tab"])
    said, _ = step("Tab: Schliessen")
    expect_told(said, "Fokus: Schliessen", "Schliessen")
    key(XK["Return"])
    said, _ = step("Enter: zurück zum Spiel", 1.0)
    expect_told(said, "Fenster: DEMOVERSION", "main window back after saving")

    # --- F2 and Yes: a new game; the message box is read with its title and text.
    key(XK["F2"])
    said, _ = step("F2: Neues Spiel?", 1.0)
    expect_told(said, "Fenster: QuibGame (alert)", "question box by the program's name")
    expect_told(said, "Tatsächlich?", "question box text")
    combo("alt", XK["j"])
    said, _ = step("Alt+J: neues Spiel", 1.0)
    check(safe(lambda: iq.name) == "IQ: 0", "IQ 0 in a new game")

    # --- F4: load; the entry that has the keyboard is selected, "Laden" loads it.
    key(XK["F4"])
    said, _ = step("F4: Laden", 1.0)
    shot("2-load")
    expect_told(said, "Fenster: QuibGame - Spiel laden (dialog)", "load window by name")
    expect_told(said, "Blind gespeichert", "the saved game has the keyboard")
    loadwin = window("Spiel laden")
    item = find(loadwin, "list item", "Blind gespeichert")
    check(item is not None and safe(lambda: item.getState().contains(pyatspi.STATE_SELECTED), False),
          "the focused entry is selected")
    combo("alt", XK["l"])
    said, _ = step("Alt+L: geladen", 1.0)
    expect_told(said, "Fokus: Schliessen (push button) – Spiel geladen", "Schliessen after loading")
    # After the load nothing is selected: the entry's own action selects it as a click does,
    # and its name goes into the box.
    item = find(loadwin, "list item", "Blind gespeichert")
    box = find(loadwin, "text", "Bezeichnung")
    check(item is not None and not item.getState().contains(pyatspi.STATE_SELECTED),
          "nothing selected after the load")
    if item is not None and box is not None:
        do_action(item, ["Toggle", "toggle", "Press", "press"])
        step("Aktion auf den Eintrag")
        check(item.getState().contains(pyatspi.STATE_SELECTED), "the entry's action selects it")
        check(text_of(box) == "Blind gespeichert", f"the selected name in the box: {text_of(box)!r}")
    key(XK["Return"])
    said, _ = step("Enter: zurück zum Spiel", 1.0)
    expect_told(said, "Fenster: DEMOVERSION", "main window after loading")
    check(safe(lambda: iq.name) == "IQ: 2", f"IQ of the loaded game: {safe(lambda: iq.name)}")
    q = question_now()

    # --- The view switch through its AT-SPI action, and back.
    items = find(main, "radio button", "Gegenstände")
    do_action(items, ["Toggle", "Press", "Check", "press", "toggle"])
    step("Aktion auf „Gegenstände“")
    lst = find(main, "list", "Gegenstände")
    check(lst is not None, "the action on 'Gegenstände' shows the inventory")
    if lst is not None:
        names = [safe(lambda: c.name) for c in lst]
        check(any("Amtsbrief" in n for n in names), f"inventory lists the letter: {names}")
    do_action(find(main, "radio button", "Bild"), ["Toggle", "Press", "Check", "press", "toggle"])
    step("Aktion auf „Bild“")
    lst = find(main, "list", "Gegenstände", showing=False)
    if lst is not None and lst.childCount:
        check(not lst[0].getState().contains(pyatspi.STATE_SHOWING),
              "inventory entries not showing while the list is hidden")

    # --- On to game over, from the answer button: the last answer, up by n, Alt+A.
    button = find(main, "push button", "Antworten")
    button.queryComponent().grabFocus()
    step("Fokus auf Antworten")
    for n, title in [(3, "Wartemarke ziehen"), (0, "zurück in den Flur"),
                     (1, "an Zimmer 0815 klopfen"), (0, "aufgeben: GAME OVER")]:
        combo("shift", XK["Tab"])
        if n == 0:
            key(XK["space"])
        for _ in range(n):
            key(XK["Up"], 0.15)
        combo("alt", XK["a"])
        q = answered(f"Antwort: {title}", q)

    # --- The high-score window: the new entry's rating is read where the keyboard is.
    open_menu("o")
    key(XK["h"])
    said, _ = step("Alt+O, H: HighScore", 1.2)
    expect_told(said, "Fenster: HighScore (dialog)", "high-score window")
    key(XK["Down"])
    key(XK["Down"])
    said, _ = step("Pfeil nach unten (zweimal): Eintrag mit Bewertung")
    hs = window("HighScore")
    rating = find(hs, "label", "Bewertung")
    rtext = text_of(rating) if rating is not None else None
    check(bool(rtext), f"high-score rating readable as text: {rtext!r}")
    if rtext:
        expect_told(said, rtext[:50], "rating of the selected entry")
    combo("alt", XK["o"])
    said, _ = step("Alt+O: zurück", 1.0)
    expect_told(said, "Fenster: DEMOVERSION", "main window after the high scores")

    # --- F9: the rating window.
    key(XK["F9"])
    said, _ = step("F9: Aktuelle Bewertung", 1.2)
    shot("3-rating")
    expect_told(said, "Fenster: Aktuelle Bewertung (dialog)", "rating window")
    bw = window("Aktuelle Bewertung")
    rating = find(bw, "label", "Bewertung")
    rtext = text_of(rating) if rating is not None else None
    check(bool(rtext), f"rating readable as text: {rtext!r}")
    if rtext:
        expect_told(said, rtext[:50], "the rating where the keyboard lands")
    iqb = find(bw, "push button", "IQ um eins")
    check(iqb is not None and "Command1" in safe(lambda: iqb.name),
          f"IQ button read with its caption: {describe(iqb) if iqb else None}")
    combo("alt", XK["o"])
    step("Alt+O: zurück", 1.0)

    # --- The statistics window, then silence from it while hidden.
    open_menu("o")
    key(XK["s"])
    said, _ = step("Alt+O, S: Statistik", 1.5)
    expect_told(said, "Fenster: Statistik zum coolsten Game aller Games (dialog)", "statistics")
    expect_told(said, "Sekunden", "the figures where the keyboard lands")
    combo("alt", XK["o"])
    step("Alt+O: zurück", 1.0)
    no_events_from("Statistik", 2.5, "statistics window hidden")

    # --- F1: the instructions window; the info window from the help menu (no title bar).
    key(XK["F1"])
    said, _ = step("F1: Spielanleitung", 1.0)
    expect_told(said, "Fenster: Spielanleitung (dialog)", "instructions window")
    expect_told(said, "Fokus: OK (push button)", "instructions window's OK")
    combo("alt", XK["o"])
    step("Alt+O: zurück", 1.0)
    open_menu("h")
    key(XK["Up"])
    key(XK["Return"])
    said, _ = step("Alt+H, Pfeil nach oben, Enter: Informationen", 1.0)
    expect_told(said, "Fenster: Informationen zum QuibGame (dialog)", "info window by name")
    expect_told(said, "QuibGame V1.0", "info text where the keyboard lands")
    combo("alt", XK["o"])
    step("Alt+O: zurück", 1.0)

    # --- Quit: Datei, Beenden, Ja, the goodbye.
    open_menu("d")
    key(XK["b"])
    said, _ = step("Alt+D, B: Beenden?", 1.0)
    expect_told(said, "Fenster: Adio (alert)", "quit question by its title")
    expect_told(said, "Willst Du das Spiel wirklich verlassen?", "quit question text")
    combo("alt", XK["j"])
    said, _ = step("Alt+J: Abschied", 1.0)
    expect_told(said, "Danke fürs Spielen", "goodbye text")
    key(XK["Return"])
    for _ in range(50):
        if game.poll() is not None:
            break
        pump(0.1)
    check(game.poll() is not None, "the game did not end after the goodbye")
    check(game.poll() in (None, 0), f"the game ended with exit code {game.poll()}")
finally:
    if game.poll() is None:
        game.kill()
    with open(TRANSCRIPT, "w", encoding="utf-8") as f:
        f.write("\n".join(transcript) + "\n")

print("\n".join(transcript))
if failures:
    print(f"{len(failures)} checks failed")
    sys.exit(1)
print("ok: everything a screen reader needs was told")
