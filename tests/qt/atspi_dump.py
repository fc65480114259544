#!/usr/bin/python3
"""What a screen reader reads of a running program, through AT-SPI.

    atspi_dump.py PROGRAM-NAME STEP...

Waits for the program on the accessibility bus, then runs the steps in order:
"dump" prints one line for each accessible object of the program (depth,
role, name, "showing" or "hidden", and the value of one that has a value),
then a line "---"; "press=NAME" does the press action of the first button
named NAME; "wait=SECONDS" waits. Exits 1 when the program never shows up
or a button to press is missing.
"""
import sys
import time

import pyatspi


def find_app(name, seconds=20):
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and name.lower() in (app.name or "").lower():
                return app
        time.sleep(0.2)
    return None


def walk(node, depth=0):
    yield depth, node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def line(depth, node):
    states = node.getState()
    showing = "showing" if states.contains(pyatspi.STATE_SHOWING) else "hidden"
    value = ""
    try:
        value = "%g" % node.queryValue().currentValue
    except NotImplementedError:
        pass
    name = (node.name or "").replace("\t", " ").replace("\n", " ")
    return "\t".join([str(depth), node.getRoleName(), name, showing, value])


def press(app, name):
    for _, node in walk(app):
        if node.name != name:
            continue
        try:
            action = node.queryAction()
        except NotImplementedError:
            continue
        for i in range(action.nActions):
            if action.getName(i).lower() in ("press", "click"):
                action.doAction(i)
                return True
    return False


def main(argv):
    app = find_app(argv[1])
    if app is None:
        print("no program named %s on the accessibility bus" % argv[1], file=sys.stderr)
        return 1
    for step in argv[2:]:
        if step == "dump":
            for depth, node in walk(app):
                print(line(depth, node))
            print("---", flush=True)
        elif step.startswith("press="):
            if not press(app, step[len("press="):]):
                print("no button %s to press" % step, file=sys.stderr)
                return 1
        elif step.startswith("wait="):
            time.sleep(float(step[len("wait="):]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
