#!/usr/bin/python3
"""The editor as a person meets it: a real X display (Xvfb) with a window
manager (openbox), both started here. The main window's geometry is read from
the X server; the document windows live inside it and are seen, like the
toolbar's buttons, through the accessibility bus (AT-SPI).

usage: desktop_test.py path/to/Quindle   (QUINDLE_SHOTS=dir saves screenshots)
"""
import configparser
import os
import subprocess
import sys
import tempfile
import time
import unittest

QUINDLE = os.path.abspath(sys.argv.pop(1))
SHOTS = os.environ.get("QUINDLE_SHOTS")
SCREEN = (1280, 1024)
TWIPS = 15  # per pixel at the 96 dpi the X server reports to Qt


def until(what, probe, seconds=30):
    """Waits for probe() to give a true value and returns it; the desktop
    answers asynchronously, so every look at it is a wait."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting for " + what)
        time.sleep(0.05)


class Desktop:
    """Xvfb, a session bus and openbox."""

    def __init__(self):
        read, write = os.pipe()
        self.procs = [subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
            pass_fds=(write,), stderr=subprocess.DEVNULL)]
        os.close(write)
        with os.fdopen(read) as f:
            display = f.readline().strip()
        if not display:
            raise RuntimeError("Xvfb did not start")
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.procs.append(bus)
        self.env = dict(os.environ, DISPLAY=":" + display, DBUS_SESSION_BUS_ADDRESS=bus.stdout.readline().strip(),
                        QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        for key in ("WAYLAND_DISPLAY", "XAUTHORITY", "QT_ACCESSIBILITY"):
            self.env.pop(key, None)
        os.environ.update(self.env)  # for the AT-SPI client in this process
        self.procs.append(subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        until("openbox", lambda: "window id" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))

    def x(self, *args):
        return subprocess.run(args, env=self.env, capture_output=True, text=True).stdout

    def shot(self, name):
        if SHOTS:
            os.makedirs(SHOTS, exist_ok=True)
            subprocess.run(["/usr/bin/import", "-window", "root", os.path.join(SHOTS, name)], env=self.env)

    def close(self):
        for p in reversed(self.procs):
            p.terminate()
            p.wait()


desktop = None
Atspi = None


def setUpModule():
    global desktop, Atspi
    desktop = Desktop()
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi as atspi
    Atspi = atspi


def tearDownModule():
    desktop.close()


def extents(acc):
    e = acc.get_extents(Atspi.CoordType.SCREEN)
    return (e.x, e.y, e.width, e.height)


def inside(r, area):
    return r[0] >= area[0] and r[1] >= area[1] and r[0] + r[2] <= area[0] + area[2] and r[1] + r[3] <= area[1] + area[3]


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def children(acc):
    return [acc.get_child_at_index(i) for i in range(acc.get_child_count())]


def find(acc, role, name=None, depth=6):
    """Accessible descendants of a role (and name), in tree order."""
    out = []
    for c in children(acc):
        if c is None:
            continue
        if c.get_role_name() == role and (name is None or c.get_name() == name):
            out.append(c)
        if depth > 1:
            out += find(c, role, name, depth - 1)
    return out


def actions(acc):
    return [acc.get_action_name(i) for i in range(acc.get_n_actions())]


class Editor:
    """One run of Quindle with its own settings directory."""

    def __init__(self, config):
        self.proc = subprocess.Popen([QUINDLE], cwd=os.path.dirname(QUINDLE),
                                     env=dict(desktop.env, XDG_CONFIG_HOME=config),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.win = until("the main window", self._main_window)
        # settled: the same outer rectangle twice in a row, a tenth of a second apart
        last = [None]

        def settled():
            now = self.outer()
            same, last[0] = now == last[0], now
            time.sleep(0.1)
            return same
        until("the main window to settle", settled)

    def _main_window(self):
        # The splash screen has the same title but no frame.
        for w in desktop.x("xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid),
                           "--name", "^Quindle$").split():
            frame = self.frame(w)
            if frame and frame[2] > 0:
                return w
        return None

    @staticmethod
    def frame(w):
        """_NET_FRAME_EXTENTS: left, right, top, bottom."""
        out = desktop.x("xprop", "-id", w, "_NET_FRAME_EXTENTS")
        if "=" not in out:
            return None
        return tuple(int(v) for v in out.split("=")[1].split(","))

    def outer(self):
        """The window's outer rectangle on the screen, frame included."""
        info = {}
        for line in desktop.x("xwininfo", "-id", self.win).splitlines():
            key, _, value = line.strip().partition(":")
            info[key] = value.strip()
        left, right, top, bottom = self.frame(self.win)
        return (int(info["Absolute upper-left X"]) - left, int(info["Absolute upper-left Y"]) - top,
                int(info["Width"]) + left + right, int(info["Height"]) + top + bottom)

    def windows(self):
        """The editor's X windows on the screen, menus included."""
        return set(desktop.x("xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid), "").split())

    def keys(self, *keys):
        desktop.x("xdotool", "windowactivate", "--sync", self.win)
        desktop.x("xdotool", "key", "--clearmodifiers", *keys)

    def app(self):
        def probe():
            d = Atspi.get_desktop(0)
            for a in children(d):
                if a is not None and a.get_process_id() == self.proc.pid and find(a, "frame", "Quindle", 1):
                    return a
            return None
        return until("Quindle on the accessibility bus", probe)

    def area(self):
        return find(find(self.app(), "frame", "Quindle", 1)[0], "layered pane", None, 1)[0]

    def documents(self):
        return find(self.area(), "frame", None, 1)

    def menu(self, menu_key, item_key, item):
        """Opens a menu by its access key and chooses an item by its own."""
        self.keys("alt+" + menu_key)
        until("the menu item " + item,
              lambda: any(Atspi.StateType.SHOWING in m.get_state_set().get_states()
                          for m in find(self.app(), "menu item", item, 6)))
        desktop.x("xdotool", "key", item_key)

    def close(self):
        """Closes the main window as its close box does; typed text is discarded."""
        self.keys("alt+F4")
        deadline = time.monotonic() + 30
        while self.proc.poll() is None and time.monotonic() < deadline:
            asked = desktop.x("xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid),
                              "--name", "^Quindle:Close$").split()
            if asked:
                desktop.x("xdotool", "windowactivate", "--sync", asked[0])
                desktop.x("xdotool", "key", "--clearmodifiers", "alt+n")
            time.sleep(0.3)
        self.proc.wait(1)


def stored(config):
    ini = configparser.ConfigParser()
    ini.optionxform = str
    ini.read(os.path.join(config, "Quindle", "Quindle.ini"))
    s = ini["Settings"]
    return tuple(int(float(s[k])) for k in ("MainLeft", "MainTop", "MainWidth", "MainHeight"))


def store(config, left, top, width, height):
    os.makedirs(os.path.join(config, "Quindle"), exist_ok=True)
    with open(os.path.join(config, "Quindle", "Quindle.ini"), "w") as f:
        f.write("[Settings]\nMainLeft=%s\nMainTop=%s\nMainWidth=%s\nMainHeight=%s\n" % (left, top, width, height))


def in_twips(rect):
    return tuple(v * TWIPS for v in rect)


class MainWindowPlacement(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.config = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def test_placement_is_the_same_from_one_start_to_the_next(self):
        seen, kept = [], []
        for start in range(3):
            e = Editor(self.config)
            seen.append(e.outer())
            if start == 2:
                desktop.shot("main-after-third-start.png")
            e.close()
            kept.append(stored(self.config))
            self.assertEqual(in_twips(seen[-1]), kept[-1], "stored values are the outer rectangle shown")
        self.assertEqual(kept[1], kept[0])
        self.assertEqual(kept[2], kept[0])
        self.assertEqual(seen[2], seen[1])
        self.assertEqual(seen[1], seen[0])

    def test_stored_placements_are_restored_on_the_screen(self):
        w, h = SCREEN
        cases = [
            # name, stored left, top, width, height (twips), the outer rectangle expected (pixels)
            ("fits", (1500, 1200, 9000, 7500), (100, 80, 600, 500)),
            ("larger than the screen", (1500, 1200, 99999999, 99999999), (0, 0, w, h)),
            ("off the left and top", (-50000, -900000, 6000, 4500), (0, 0, 400, 300)),
            ("off the right and bottom", (30000, 900000, 6000, 4500), (w - 400, h - 300, 400, 300)),
            ("wider than the screen, partly off the right", (15000, 1500, 30000, 4500), (0, 100, w, 300)),
        ]
        for name, values, expected in cases:
            with self.subTest(name):
                store(self.config, *values)
                e = Editor(self.config)
                self.assertEqual(e.outer(), expected)
                e.close()
                self.assertEqual(stored(self.config), in_twips(expected))


class DocumentWindows(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        store(self.tmp.name, 1500, 1500, 10500, 10500)  # 700 x 700 pixels
        self.e = Editor(self.tmp.name)

    def tearDown(self):
        self.e.close()
        self.tmp.cleanup()

    def documents(self, count):
        return until("%d document windows" % count,
                     lambda: (lambda d: d if len(d) == count else None)(self.e.documents()))

    def test_new_windows_cascade_inside_the_area_and_icons_go_in_rows(self):
        e = self.e
        for n in (2, 3):
            e.menu("w", "n", "New Window")
            self.documents(n)
        docs = self.documents(3)
        area = extents(e.area())
        rects = [extents(d) for d in docs]
        desktop.shot("three-new-windows.png")
        for r in rects:
            self.assertTrue(inside(r, area), (r, area))
        step = rects[2][0] - rects[1][0]
        self.assertGreater(step, 0)
        self.assertEqual((rects[2][0] - rects[1][0], rects[2][1] - rects[1][1]), (step, step))
        self.assertEqual(rects[2][2:], rects[1][2:], "new windows get one size")

        e.menu("w", "v", "Tile Vertical")  # side by side, so that Cascade has something to undo
        until("the tiles", lambda: len({extents(d)[1] for d in self.e.documents()}) == 1)
        for r in (extents(d) for d in self.documents(3)):
            self.assertTrue(inside(r, area), (r, area))
            self.assertEqual(r[3], area[3])
        e.menu("w", "c", "Cascade")
        until("the cascade", lambda: sorted(extents(d) for d in self.e.documents())[0][:2] == area[:2])
        cascaded = sorted(extents(d) for d in self.documents(3))
        desktop.shot("cascade.png")
        for i, r in enumerate(cascaded):
            self.assertTrue(inside(r, area), (r, area))
            self.assertEqual(r[2:], rects[2][2:], "a cascaded window has the size of a new one")
            self.assertEqual(r[:2], (area[0] + i * step, area[1] + i * step))

        for n in (4, 5, 6):
            e.menu("w", "n", "New Window")
            self.documents(n)
        for d in self.documents(6):
            x, y, _, _ = extents(d)
            shown = e.windows()
            desktop.x("xdotool", "mousemove", str(x + 10), str(y + 10), "click", "1")  # the window's icon
            until("the window menu", lambda: e.windows() - shown)
            desktop.x("xdotool", "key", "n")  # Mi&nimize
            until("the window minimized", lambda: extents(d)[3] < 60)
        e.menu("w", "a", "Arrange Icons")
        time.sleep(0.5)  # nothing to wait on when the icons were already in place
        icons = [extents(d) for d in self.documents(6)]
        desktop.shot("six-icons-arranged.png")
        rows = set()
        for i, r in enumerate(icons):
            self.assertTrue(inside(r, area), (r, area))
            for other in icons[:i]:
                self.assertFalse(overlap(r, other), (r, other))
            rows.add(r[1])
        self.assertGreater(len(rows), 1, "six icons do not fit one row of a 700 pixel window")
        bottom = max(r[1] + r[3] for r in icons)
        self.assertEqual(bottom, area[1] + area[3], "the first row lies along the bottom edge")


class Toolbar(unittest.TestCase):
    def test_buttons_are_pressed_through_assistive_technology(self):
        with tempfile.TemporaryDirectory() as config:
            e = Editor(config)
            try:
                app = e.app()
                bar = find(app, "tool bar")[0]
                buttons = {b.get_name(): b for b in find(bar, "push button", None, 1)}
                for key in ("New", "Open", "Save", "Print", "Cut", "Copy", "Paste", "Bold", "Italic",
                            "Underline", "Align Left", "Center", "Align Right", "Encrypt", "Decrypt"):
                    self.assertIn(key, buttons)
                    self.assertIn("Press", actions(buttons[key]), key)
                    self.assertNotIn("Toggle", actions(buttons[key]), key)

                # Bold pressed this way makes the selected text bold, as a click does.
                desktop.x("xdotool", "windowactivate", "--sync", e.win)
                desktop.x("xdotool", "type", "--delay", "30", "plain")
                text = find(e.documents()[0], "text")[0]
                until("the typed text", lambda: text.get_text(0, -1) == "plain")
                desktop.x("xdotool", "key", "shift+Home")
                until("the selection", lambda: text.get_n_selections() == 1)
                weight = lambda: text.get_text_attributes(2)[0].get("weight", "normal")
                self.assertEqual(weight(), "normal")
                press = actions(buttons["Bold"]).index("Press")
                buttons["Bold"].do_action(press)
                until("bold text", lambda: weight() == "bold")
                buttons["Bold"].do_action(press)
                until("plain text again", lambda: weight() == "normal")
            finally:
                e.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
