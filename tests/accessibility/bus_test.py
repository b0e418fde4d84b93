#!/usr/bin/python3
"""The classroom window on the Linux accessibility bus, read as a screen reader reads it.

Runs in a D-Bus session of its own (it starts one with dbus-run-session and a private runtime
folder): starts Xvfb, the accessibility bus, lumora-sim with the demo class and the real lumora on the xcb platform with Qt's accessibility bridge
always on, then reads the window through AT-SPI (pyatspi): the controls with their roles and
names, a chat message from the simulator arriving in the tree, and 发送 pressed through its
accessibility action with text typed through the editable-text interface, which must reach
the simulator's record. Prints the tree it read.

    /usr/bin/python3 bus_test.py BIN_DIR

What Qt 5.15's bridge needs here (see the README): the accessibility bus's address in the
AT_SPI_BUS property of the X root window before the client starts, on an X server that keeps
it (Xvfb -noreset); the buses and the client run as one user, in one runtime folder.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time

pyatspi = None  # imported once the display is up: the bus it starts must know the display

BIN = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bin")
SPEED = 2.0  # the teacher greets at 12 s of the class: 6 s here
LAUNCH = "LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"
GREETING = "(老师)王老师: 同学们好，我们开始上课啦"
TYPED = "老师好，我在用读屏软件"

failures = []
heard = []  # (event type, source role, source name, name of the object the event carries)


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)


def wait_for(condition, seconds, step=0.05):
    from gi.repository import GLib
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):  # the bus's events reach the listener here
            pass
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


def listen(event):
    try:
        carried = event.any_data.name if hasattr(event.any_data, "name") else str(event.any_data)
        heard.append((event.type, event.source.getRoleName(), event.source.name, carried))
    except Exception:  # the source went away
        pass


def was_heard(kind, role, name, carried=None):
    return any(e[0].startswith(kind) and e[1] == role and e[2] == name and (carried is None or e[3] == carried)
               for e in heard)


def start_xvfb():
    read, write = os.pipe()
    # -noreset: the server keeps the root window's properties when its last client leaves.
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1366x768x24", "-nolisten", "tcp",
                             "-noreset"],
                            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read)
    return xvfb, ":" + number.decode().strip()


def publish_bus_address():
    """Puts the accessibility bus's address on the X root window, where Qt reads it at start.

    Without it Qt 5.15 asks the session bus for the address asynchronously, turns its bridge on
    before the answer comes when the bus is up already, fails to register ("Error in
    contacting registry: Not connected to D-Bus server") and never tries again.
    """
    address = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus", "/org/a11y/bus",
                              "org.a11y.Bus.GetAddress"], capture_output=True, text=True, check=True).stdout.strip()
    subprocess.run(["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", address], check=True)
    return address


def start_sim(home):
    record = os.path.join(home, "record.jsonl")
    sim = subprocess.Popen([os.path.join(BIN, "lumora-sim"), "--scenario", os.path.join(BIN, "scenarios", "demo.json"),
                            "--http-port", "0", "--room-port", "0", "--speed", str(SPEED), "--record", record],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    for line in sim.stdout:
        match = re.search(r"lumora-sim ready http=(\d+) room=(\d+)", line)
        if match:
            return sim, record, int(match.group(1)), int(match.group(2))
    raise RuntimeError("lumora-sim did not start")


def deploy_file(home, http, room):
    web = "http://127.0.0.1:%d" % http
    rooms = "127.0.0.1:%d/proxy|127.0.0.1:%d/media|127.0.0.1:%d/docsvr" % (room, room, http)
    path = os.path.join(home, "deploy.ini")
    with open(path, "w") as f:
        f.write("[Env0]\nRoom=%s\nClassCtrl=%s/set/set.xml\nMusic=%s\nChatPicture=%s/liveclass/teacher/assets/images/chat/\n"
                "VoiceUpload=%s/upload\nAccount=%s\nChat=127.0.0.1:%d/chatserver\n" % (rooms, web, web, web, web, web, room))
    return path


def walk(acc, depth=0, out=None):
    out = [] if out is None else out
    try:
        states = acc.getState()
        out.append((depth, acc.getRoleName(), acc.name, states, acc))
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is not None:
                walk(child, depth + 1, out)
    except Exception:  # an object that went away while read
        pass
    return out


def showing(node):
    return node[3].contains(pyatspi.STATE_SHOWING) or node[3].contains(pyatspi.STATE_VISIBLE)


def find(nodes, role, name):
    for node in nodes:
        if node[1] == role and (name(node[2]) if callable(name) else node[2] == name) and showing(node):
            return node
    return None


def classroom():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None:
            continue
        for j in range(app.childCount):
            window = app.getChildAtIndex(j)
            if window is not None and find(walk(window), "page tab", "聊天"):
                return window
    return None


def chat_received(log):
    try:
        with open(log, errors="replace") as f:
            return "WM_CLASS_COMMAND cmd:16" in f.read()
    except OSError:
        return False


def recorded_chat(record, text):
    try:
        with open(record) as f:
            for line in f:
                action = json.loads(line)
                if action.get("type") == "chat" and text in action.get("text", ""):
                    return True
    except (OSError, ValueError):
        pass
    return False


def main():
    global pyatspi
    home = tempfile.mkdtemp(prefix="lumora-a11y-")
    xvfb, display = start_xvfb()
    os.environ["DISPLAY"] = display
    import pyatspi as atspi
    pyatspi = atspi
    print("accessibility bus: " + publish_bus_address(), flush=True)
    for kind in ("object:property-change:accessible-name", "object:children-changed:add"):
        pyatspi.Registry.registerEventListener(listen, kind)
    sim, record, http, room = start_sim(home)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               LUMORA_DEPLOY=deploy_file(home, http, room))
    os.makedirs(os.path.join(env["XDG_DATA_HOME"], "LumoraStu"), exist_ok=True)
    log = os.path.join(env["XDG_DATA_HOME"], "LumoraStu", "LumoraStu.log")
    client_out = open(os.path.join(home, "lumora.out"), "w")
    lumora = subprocess.Popen([os.path.join(BIN, "lumora"), LAUNCH], env=env, stdout=client_out, stderr=subprocess.STDOUT)
    try:
        window = wait_for(classroom, 30, 0.5)
        check(window is not None, "the classroom window is on the bus")
        if window is None:
            return
        # The teacher's greeting in the tree; how long after it reached the client is printed
        # (a measurement, not a pass mark: timings belong to benchmarks).
        received = wait_for(lambda: chat_received(log) and time.monotonic(), 30, 0.02)
        shown = wait_for(lambda: find(walk(window), "list item", GREETING) and time.monotonic(), 10, 0.05)
        check(bool(shown), "the teacher's greeting is a list item")
        if received and shown:
            print("      in the tree %.2f s after the client received it" % max(0.0, shown - received), flush=True)
        check(was_heard("object:children-changed:add", "list", "聊天消息", GREETING),
              "the chat list told the bus of the greeting")
        check(bool(wait_for(lambda: was_heard("object:property-change:accessible-name", "label", "直播录制中"), 15, 0.1)),
              "the class state's change to 直播录制中 was told to the bus")
        nodes = walk(window)
        check(nodes[0][1] in ("frame", "window") and nodes[0][2] != "", "the window: %s %r" % (nodes[0][1], nodes[0][2]))
        for role, name in [("label", "数学思维训练 第12讲"), ("label", "直播录制中"), ("push button", "发送"),
                           ("push button", "语音互动"), ("page tab", "聊天"), ("page tab", "提问"), ("page tab", "成员"),
                           ("list", "聊天消息")]:
            check(find(nodes, role, name) is not None, "%s %r" % (role, name))
        check(find(nodes, "label", lambda n: re.fullmatch(r"\d+/\d+", n or "") is not None) is not None, "the page counter")
        entries = [n for n in nodes if n[1] == "list item"]
        check(len(entries) >= 2, "the chat list's messages as list items (%d)" % len(entries))

        # Type through the editable-text interface and press 发送 through its action.
        if not find(nodes, "text", "聊天输入"):
            switch = find(nodes, "check box", "语音消息")
            check(switch is not None, "the voice/text switch")
            if switch:
                switch[4].queryAction().doAction(0)
        edit = wait_for(lambda: find(walk(window), "text", "聊天输入"), 5, 0.1)
        check(edit is not None, "the chat input as editable text")
        if edit:
            edit[4].queryEditableText().insertText(0, TYPED, len(TYPED))
            check(edit[4].queryText().getText(0, -1) == TYPED, "the typed text reads back")
            send = find(walk(window), "push button", "发送")
            action = send[4].queryAction()
            names = [action.getName(i).lower() for i in range(action.nActions)]
            check("press" in names, "发送 offers press (%s)" % ", ".join(names))
            action.doAction(names.index("press"))
            check(bool(wait_for(lambda: recorded_chat(record, TYPED), 10, 0.1)), "the typed line reached the simulator")

        print("\nThe classroom window as read from the bus (shown controls):")
        counts = {}
        for depth, role, name, states, _ in walk(window):
            if showing((depth, role, name, states, None)):
                counts[role] = counts.get(role, 0) + 1
                print("  " * depth + "%s %r" % (role, name))
        print("\nroles: " + ", ".join("%s %d" % kv for kv in sorted(counts.items())))
    finally:
        lumora.terminate()
        try:
            lumora.wait(15)
        except subprocess.TimeoutExpired:
            lumora.kill()
        sim.terminate()
        sim.wait()
        xvfb.terminate()
        xvfb.wait()
    if failures:
        print("\n%d check(s) failed; client output in %s" % (len(failures), home))
        sys.exit(1)


if __name__ == "__main__":
    if os.environ.get("LUMORA_A11Y_SESSION") != "1":
        # A session bus and a runtime folder of its own: the accessibility bus's socket lives
        # there, and parallel runs by one user would share ~/.cache/at-spi/bus otherwise.
        runtime = tempfile.mkdtemp(prefix="lumora-a11y-run-")
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, LUMORA_A11Y_SESSION="1")
        env.pop("DISPLAY", None)
        sys.exit(subprocess.call(["dbus-run-session", "--", sys.executable] + sys.argv, env=env))
    main()
