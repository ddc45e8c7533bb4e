#!/usr/bin/python3
# A blind player's game with a real screen reader: the game runs in an X server with the
# accessibility bus and the screen reader, keys go in as real key presses (XTEST to the focused
# window, as a keyboard would), and after each step the reader's debug file must show that it
# spoke what the player needs to hear. A step whose words do not come within its time fails by
# name. The spoken lines go, step by step, into the transcript.
# Usage: orca_play.py QUIBGAME ORCA_DEBUG_FILE TRANSCRIPT
import os
import re
import subprocess
import sys
import time

GAME, LOG, TRANSCRIPT = sys.argv[1], sys.argv[2], sys.argv[3]
SHOTS = os.path.dirname(TRANSCRIPT)
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\w+)? ?\{", re.S)
failures = []
transcript = []


def norm(text):
    return " ".join(text.split())


def spoken():
    """Everything the reader has spoken so far, one entry an utterance."""
    try:
        with open(LOG, encoding="utf-8", errors="replace") as f:
            return [norm(m.group(1)) for m in SPOKEN.finditer(f.read())]
    except FileNotFoundError:
        return []


def shot(name):
    subprocess.run(["import", "-window", "root", os.path.join(SHOTS, f"e2e-orca-{name}.png")],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=False)


def press(*keys):
    for k in keys:
        if k.startswith("type:"):
            xdotool("type", "--delay", "60", k[5:])
        elif "+" in k:
            # The modifier held a moment around the key, as a hand does: the toolkit hands each
            # key event to the screen reader and waits up to 100 ms for it, and on a busy machine
            # a modifier let go within milliseconds can reach the game before the key.
            modifier, key = k.split("+")
            xdotool("keydown", modifier)
            time.sleep(0.15)
            xdotool("key", key)
            time.sleep(0.15)
            xdotool("keyup", modifier)
        else:
            xdotool("key", k)
        time.sleep(0.35)


KEY_ECHO = re.compile(r"SPEECH OUTPUT: '([^'\n]{1,20}) ' \{")


def step(title, keys, expect, timeout=20.0, shot_name=None):
    """Presses `keys`, then waits until every text of `expect` is in something spoken since,
    and then until the reader has been quiet for a moment."""
    before = len(spoken())
    press(*keys)
    end = time.monotonic() + timeout
    missing = list(expect)
    said = []
    while time.monotonic() < end:
        said = spoken()[before:]
        missing = [t for t in expect if not any(norm(t) in s for s in said)]
        if not missing:
            break
        time.sleep(0.2)
    # The rest of what the step makes the reader say.
    quiet_since, count = time.monotonic(), len(said)
    while time.monotonic() - quiet_since < 0.8 and time.monotonic() < end + 3:
        time.sleep(0.2)
        now = spoken()[before:]
        if len(now) != count:
            said, count, quiet_since = now, len(now), time.monotonic()
    if shot_name:
        shot(shot_name)
    try:
        with open(LOG, encoding="utf-8", errors="replace") as f:
            echoes = set(KEY_ECHO.findall(f.read()))
    except FileNotFoundError:
        echoes = set()
    transcript.append(f"== {title}")
    transcript.extend(f"   „{s}“" for s in said if s not in {norm(e) for e in echoes})
    for t in missing:
        what = f"{title}: the screen reader did not say '{t}'"
        failures.append(what)
        transcript.append(f"!! FEHLER: {what}")
        print(f"FAIL: {what}", flush=True)
    if missing:
        # The keys of the next steps would land somewhere else: the play ends here.
        raise StepFailed(title)


class StepFailed(Exception):
    pass


env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
game = subprocess.Popen([GAME], env=env)
try:
    # The start window: its prompt as the choices appear, then a choice.
    step("Startfenster", [], ["Anti KXQ Adventure Game", "Wähle eine Option und klick auf OK"],
         timeout=30, shot_name="1-start")
    # The choices come with the window's third tick, silently: the keyboard waits for them.
    time.sleep(4)
    step("Tab, Pfeil nach unten: eine Wahl", ["Tab", "Down"], ["ein neues Spiel beginnen"])
    step("Alt+O: Personalien", ["alt+o"], ["Personalien", "Name"])
    step("Name getippt, Alt+O: die erste Frage", ["type:Blindfisch", "alt+o"],
         ["DEMOVERSION", "Sofort zum Amt", "Ein Brief vom Amt!"], shot_name="2-main")

    # Answers: with Alt+A (the keyboard moves to "Antworten"), and with Tab to "Antworten" and
    # Space (the keyboard stays there).
    step("Pfeil nach unten, Alt+A: Antwort", ["Down", "alt+a"], ["Im Kleingedruckten steht"])
    step("Umschalt+Tab, Leertaste, Tab, Leertaste: Antwort", ["shift+Tab", "space", "Tab", "space"],
         ["Das Bürgeramt. Ein Flur"])
    # A refused answer: room 0815 wants a waiting number.
    step("Umschalt+Tab, Pfeil nach oben, Alt+A: abgelehnt", ["shift+Tab", "Up", "alt+a"],
         ["Dir fehlt folgendes", "Wartemarke"])
    step("Enter: zurück zur Frage", ["Return"], ["DEMOVERSION"])

    # Save, new game, load, delete.
    step("F5: Speichern", ["F5"], ["Spiel speichern", "Gib eine Bezeichnung"])
    step("Name getippt, Enter: gespeichert", ["type:Eins", "Return"], ["Gespeichert: Eins"])
    step("Tab, Enter: Schliessen", ["Tab", "Return"], ["Schliessen", "DEMOVERSION"])
    step("F2: Neues Spiel?", ["F2"], ["Tatsächlich?"])
    step("Alt+J: neues Spiel", ["alt+j"], ["Ein Brief vom Amt!"])
    step("F4: Laden", ["F4"], ["Spiel laden", "Gespeicherte Spiele"], shot_name="3-load")
    step("Alt+L: geladen", ["alt+l"], ["Spiel geladen"])
    # The entry itself is not spoken here (see the report of the run): the list is.
    step("Umschalt+Tab zweimal, Pfeil nach unten: Eintrag gewählt",
         ["shift+Tab", "shift+Tab", "Down"], ["Gespeicherte Spiele"])
    step("Alt+E: gelöscht", ["alt+e"], ["Gelöscht: Eins"])
    # The keyboard stays in the list: past the name box to "Schliessen".
    step("Tab zweimal, Enter: Schliessen", ["Tab", "Tab", "Return"], ["Schliessen", "DEMOVERSION"])

    # On to game over, from the loaded game.
    # Back in the game the keyboard is on the loaded game's chosen answer (the third).
    step("Pfeil nach oben zweimal, Alt+A: Wartemarke", ["Up", "Up", "alt+a"],
         ["Deine Nummer: 4711"])
    step("Zurück in den Flur (Tab, Leertaste)", ["shift+Tab", "space", "Tab", "space"],
         ["Das Bürgeramt. Ein Flur"])
    step("An Zimmer 0815 klopfen", ["shift+Tab", "Up", "alt+a"], ["Frau Aktenstaub"])
    step("Aufgeben: GAME OVER", ["shift+Tab", "space", "alt+a"], ["GAME OVER"])

    # The high scores with the new entry's rating, the current rating, the statistics.
    # A menu takes its letter once it is open: its first item is spoken then.
    step("Alt+O: Optionen", ["alt+o"], ["HighScore betrachten"])
    step("H: HighScore", ["h"], ["HighScore dialog"])
    step("Pfeil nach unten zweimal: der Eintrag mit Bewertung", ["Down", "Down"],
         ["Blindfisch", "Ein Toaster hat mehr Einstellungen als Du"], shot_name="4-highscore")
    step("Alt+O: zurück", ["alt+o"], ["DEMOVERSION"])
    step("F9: Aktuelle Bewertung", ["F9"],
         ["Aktuelle Bewertung", "Ein Toaster hat mehr Einstellungen als Du"],
         shot_name="5-rating")
    step("Alt+O: zurück", ["alt+o"], ["DEMOVERSION"])
    step("Alt+O: Optionen", ["alt+o"], ["HighScore betrachten"])
    step("S: Statistik", ["s"], ["Statistik", "Mal gespielt", "Sekunden"])
    step("Alt+O: zurück", ["alt+o"], ["DEMOVERSION"])

    # Quit: the question, the goodbye.
    step("Alt+D: Datei", ["alt+d"], ["Neues Spiel beginnen"])
    step("B: Beenden?", ["b"], ["Willst Du das Spiel wirklich verlassen?"])
    step("Alt+J: Abschied", ["alt+j"], ["Danke fürs Spielen"])
    press("Return")
    for _ in range(50):
        if game.poll() is not None:
            break
        time.sleep(0.1)
    if game.poll() is None:
        failures.append("the game did not end after the goodbye")
    elif game.poll() != 0:
        failures.append(f"the game ended with exit code {game.poll()}")
except StepFailed:
    pass
finally:
    if game.poll() is None:
        game.kill()
    with open(TRANSCRIPT, "w", encoding="utf-8") as f:
        f.write("\n".join(transcript) + "\n")

print("\n".join(transcript))
if failures:
    print(f"{len(failures)} steps failed:")
    print("\n".join(failures))
    sys.exit(1)
print("ok: the screen reader said everything a blind player needs")
