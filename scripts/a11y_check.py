#!/usr/bin/python3
"""The app as a screen reader sees it, on the desktop's accessibility bus.

Run inside a session bus of its own (scripts/a11y_check.sh does): starts a private X server and
the accessibility bus, starts the app on them, lists the tree the bus holds, presses the
onboarding's skip button by its action (and the sign-in sheet's guest button, should it
follow), opens the reader, and steps the page minimap by its
increase and decrease actions, reading the page back from its value.

Exit codes: 0 passed, 1 failed, 77 when the bus or the display cannot be started.
"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77
MINIMAP = "التنقل السريع بين الصفحات"
SKIP_BUTTON = "تخطّي"
GUEST_BUTTON = "سأتصفّح كضيف الآن"


def say(text):
    print(text, flush=True)


def display_answers(number):
    """The server of that display takes a connection on its socket."""
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(5)
            s.connect("/tmp/.X11-unix/X%d" % number)
        return True
    except OSError:
        return False


def start_display():
    read_end, write_end = os.pipe()
    # No reset when its last client leaves (the bus launcher, which sets a property on the root
    # window and goes): an app that connects while the server resets finds no display, and on a
    # busy machine the reset takes long enough for that.
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1400x900x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.time() + 15
    while time.time() < deadline and not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        xvfb.kill()
        return None, None
    return xvfb, ":" + number.decode().strip()


def stop(process):
    """Ends the process and waits for it, so that nothing of it outlives this check."""
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def walk(node, depth=0, limit=14, out=None):
    """Every node under node (with its depth), children in order."""
    if out is None:
        out = []
    if node is None or depth > limit:
        return out
    out.append((depth, node))
    try:
        count = node.childCount
    except Exception:
        return out
    for i in range(count):
        try:
            walk(node.getChildAtIndex(i), depth + 1, limit, out)
        except Exception:
            pass
    return out


def describe(node):
    try:
        return "%s \"%s\"" % (node.getRoleName(), node.name)
    except Exception:
        return "(gone)"


def find(root, test):
    for _, node in walk(root):
        try:
            if test(node):
                return node
        except Exception:
            continue
    return None


def actions_of(node):
    try:
        action = node.queryAction()
    except Exception:
        return {}
    return {action.getName(i): i for i in range(action.nActions)}


def run_action(node, name):
    action = node.queryAction()
    names = actions_of(node)
    for key, index in names.items():
        if key.lower() == name.lower():
            return action.doAction(index)
    raise RuntimeError("%s offers no %s (it offers %s)" % (describe(node), name, ", ".join(names)))


def session_call(*args):
    """One call on the session bus by dbus-send; its reply, or "" when it failed."""
    try:
        done = subprocess.run(["dbus-send", "--session", "--print-reply"] + list(args),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
    except subprocess.TimeoutExpired:
        return ""
    return done.stdout.decode("utf-8", "replace") if done.returncode == 0 else ""


def a11y_bus_ready():
    """The launcher holds its name on the session bus and hands out the accessibility bus.

    Asked before its name has an owner, the session bus would start a second launcher, and the
    app and this check could each end up on a bus of their own.
    """
    owned = session_call("--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus")
    if "boolean true" not in owned:
        return False
    address = session_call("--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress")
    return "unix:" in address


def wait_for(what, timeout=20.0, hopeless=None):
    """What what() gives once it gives something, or None after timeout or once hopeless()."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            found = what()
        except Exception:  # a bus call that timed out on a busy machine: ask again
            found = None
        if found:
            return found
        if hopeless and hopeless():
            return None
        time.sleep(0.25)
    return None


def main():
    app_path = sys.argv[1] if len(sys.argv) > 1 else "build/tavrel"
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        say("skipped: no session bus (run through scripts/a11y_check.sh)")
        return SKIP
    xvfb, display = start_display()
    if not xvfb:
        say("skipped: no X display could be started")
        return SKIP
    os.environ["DISPLAY"] = display
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    app = None
    home = None
    try:
        # Until the launcher answers, not for a fixed time: a busy machine starts it late.
        ready = wait_for(a11y_bus_ready, 60, hopeless=lambda: bus.poll() is not None)
        if not ready:
            say("skipped: the accessibility bus did not start")
            return SKIP
        try:
            import pyatspi  # connects to the bus just started
        except Exception as error:
            say("skipped: pyatspi cannot reach the accessibility bus (%s)" % error)
            return SKIP
        home = tempfile.mkdtemp(prefix="tavrel-a11y-")
        runtime = os.path.join(home, "runtime")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ)
        env.update({
            "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_DATA_HOME": os.path.join(home, "data"), "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_DOCUMENTS_DIR": os.path.join(home, "Documents"),
            "QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1",
            "TAVREL_NO_DIALOGS": "1",
            # A runtime folder of its own: an instance already running for this user would
            # otherwise take the start over and this one would end at once.
            "XDG_RUNTIME_DIR": runtime, "TMPDIR": runtime,
        })
        desktop = pyatspi.Registry.getDesktop(0)

        def ours():
            for i in range(desktop.childCount):
                child = desktop.getChildAtIndex(i)
                if child is not None and child.name and "tavrel" in child.name.lower():
                    return child
            return None

        # An app that found no X display while the server answers is started again, twice at
        # most: the display failed it, not the app, and what follows checks what the app shows.
        tree = None
        for attempt in range(3):
            # The app writes to its own copy of the log's descriptor: ours closes once it started.
            with open(os.path.join(home, "app.log"), "wb") as app_log:
                app = subprocess.Popen([app_path, "tavrel://quran/5"], env=env,
                                       stdout=subprocess.DEVNULL, stderr=app_log)
            # Until the app is on the bus or has ended: a start on a busy machine may take long.
            tree = wait_for(ours, 120, hopeless=lambda: app.poll() is not None)
            if tree or app.poll() is None:
                break
            with open(os.path.join(home, "app.log"), "rb") as log:
                refused = b"could not connect to display" in log.read()
            if not refused or not display_answers(int(display[1:])) or attempt == 2:
                break
            say("the app found no X display on %s, whose server answers: starting it again" % display)
        if not tree:
            say("FAILED: the app never appeared on the accessibility bus")
            # What the app said and whether it still ran, for the one who reads the failure.
            state = "still running" if app.poll() is None else "ended with code %s" % app.returncode
            say("the app was %s; the end of what it printed:" % state)
            with open(os.path.join(home, "app.log"), "rb") as log:
                for line in log.read().decode("utf-8", "replace").splitlines()[-20:]:
                    say("  " + line)
            number = int(display[1:])
            say("the X server on %s %s; its socket %s" % (
                display, "still runs" if xvfb.poll() is None else "ended with code %s" % xvfb.returncode,
                "answers" if display_answers(number) else "does not answer"))
            return 1
        # What a screen reader reads first.
        skip = wait_for(lambda: find(tree, lambda n: n.name == SKIP_BUTTON), 30)
        say("tree of %s:" % describe(tree))
        for depth, node in walk(tree):
            say("  " * depth + describe(node))
        if skip:
            # The tour takes no input until its entrance has played.
            wait_for(lambda: any(k.lower() == "press" for k in actions_of(skip)), 20)
            say("pressing %s" % describe(skip))
            run_action(skip, "Press")
            if not wait_for(lambda: find(tree, lambda n: n.name == SKIP_BUTTON) is None, 20):
                say("FAILED: the skip button took no press")
                return 1
        else:
            say("no onboarding shown: nothing to skip")
        # The sign-in sheet that may follow is modal: what lies under it is read once it closes.
        # On a loaded machine it may come late, so wait for it or the reader, whichever shows.
        first = wait_for(lambda: find(tree, lambda n: n.name in (GUEST_BUTTON, MINIMAP)), 40)
        guest = first if first is not None and first.name == GUEST_BUTTON else None
        if guest:
            say("pressing %s" % describe(guest))
            run_action(guest, "Press")
            if not wait_for(lambda: find(tree, lambda n: n.name == GUEST_BUTTON) is None, 20):
                say("FAILED: the sign-in sheet's guest button took no press")
                return 1
        strip = wait_for(lambda: find(tree, lambda n: n.name == MINIMAP), 40)
        if not strip:
            say("FAILED: no slider named %s" % MINIMAP)
            return 1
        say("found %s, actions %s" % (describe(strip), ", ".join(actions_of(strip))))
        value = strip.queryValue()
        start = int(round(value.currentValue))
        say("value %d of %d..%d" % (start, value.minimumValue, value.maximumValue))
        # One step is one item of the strip: a page, or a spread of two on a wide window.
        run_action(strip, "Increase")
        if not wait_for(lambda: int(round(strip.queryValue().currentValue)) in (start + 1, start + 2), 20):
            say("FAILED: increase did not step the page (%s)" % strip.queryValue().currentValue)
            return 1
        say("after increase: page %d" % int(round(strip.queryValue().currentValue)))
        run_action(strip, "Decrease")
        if not wait_for(lambda: int(round(strip.queryValue().currentValue)) == start, 20):
            say("FAILED: decrease did not step back (%s)" % strip.queryValue().currentValue)
            return 1
        say("after decrease: page %d" % start)
        say("passed")
        return 0
    finally:
        if app:
            stop(app)
        stop(bus)
        stop(xvfb)
        # Each run's home is its own: none is left behind.
        if home:
            shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
