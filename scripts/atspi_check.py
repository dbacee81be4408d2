#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives dorvane only through the accessibility interface (AT-SPI), as a
# screen reader would: presses Perform, waits for the compare window, reads
# both file names and the comparison value, presses the button that deletes
# the right-hand file (the candidate), and checks that exactly that file is
# in the trash and that the log book says so. Run by scripts/atspi-check.sh
# inside a private D-Bus session under Xvfb.
#
#   atspi_check.py DORVANE PICTURE_FOLDER TRASH_FILES_FOLDER
import os
import subprocess
import sys
import time

import pyatspi

TIMEOUT = 120  # seconds for each wait; the first search makes every signature


def fail(message):
    print(f"atspi-check: FAILED: {message}", file=sys.stderr)
    app = application()
    if app is not None:
        print("atspi-check: windows: "
              + ", ".join(repr(app.getChildAtIndex(i).name) for i in range(app.childCount)),
              file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            found = probe()
        except Exception:  # the tree changes while it is read
            found = None
        if found:
            return found
        time.sleep(0.25)
    fail(f"timed out waiting for {what}")


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for index in range(node.childCount):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and (app.name or "").lower() == "dorvane":
            return app
    return None


def window(app, title):
    """The top-level window whose title is title or starts with it."""
    for index in range(app.childCount):
        top = app.getChildAtIndex(index)
        if top is not None and (top.name == title or (top.name or "").startswith(title + " ")):
            return top
    return None


def named(root, role, name):
    for node in walk(root):
        if node.getRole() == role and node.name == name and node.getState().contains(
            pyatspi.STATE_SHOWING
        ):
            return node
    return None


def press(button):
    action = button.queryAction()
    for index in range(action.nActions):
        if action.getName(index).lower() == "press":
            try:
                action.doAction(index)
            except Exception as error:
                # The press starts work that answers only when it ends (the
                # search runs through the review): no reply in time is fine.
                if "reply" not in str(error).lower():
                    raise
            return
    fail(f"'{button.name}' cannot be pressed")


def left(node):
    return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def main():
    dorvane, pictures, trash = sys.argv[1:4]
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LANGUAGE="en",
                       LC_ALL="C.UTF-8", LANG="C.UTF-8")
    program = subprocess.Popen([dorvane, pictures], env=environment)
    try:
        app = wait_for("dorvane on the accessibility bus", application)
        main_window = wait_for("the main window", lambda: window(app, "Dorvane"))
        perform = wait_for("the Perform button",
                           lambda: named(main_window, pyatspi.ROLE_PUSH_BUTTON,
                                         "Perform the search"))
        press(perform)

        compare = wait_for("the compare window", lambda: window(app, "Compare Images"))
        # The file groups are titled with the file names, left and right.
        groups = wait_for("both file names", lambda: sorted(
            (node for node in walk(compare)
             if node.getRole() in (pyatspi.ROLE_GROUPING, pyatspi.ROLE_PANEL)
             and (node.name or "").lower().endswith(".jpg")), key=left) or None)
        if len(groups) != 2:
            fail(f"expected two file names, read {[g.name for g in groups]}")
        first, candidate = groups[0].name, groups[1].name
        caption = wait_for("the comparison caption",
                           lambda: named(compare, pyatspi.ROLE_LABEL, "Comparison:"))
        row = caption.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        values = sorted((node for node in walk(compare)
                         if node.getRole() == pyatspi.ROLE_LABEL and node is not caption
                         and node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y == row.y
                         and left(node) > row.x), key=left)
        if not values or not values[0].name.isdigit():
            fail("no comparison value beside its caption")
        print(f"atspi-check: {first} against {candidate}, comparison {values[0].name}")

        delete = named(compare, pyatspi.ROLE_PUSH_BUTTON, "Delete the right file (2)")
        if delete is None:
            fail("no button that deletes the right file")
        press(delete)

        wait_for("the candidate in the trash", lambda: os.listdir(trash) if os.path.isdir(trash) else None)
        trashed = sorted(os.listdir(trash))
        if trashed != [candidate]:
            fail(f"the trash holds {trashed}, expected [{candidate}]")
        if not os.path.exists(os.path.join(pictures, first)):
            fail(f"{first} is gone too")
        book = wait_for("the log book", lambda: named(main_window, pyatspi.ROLE_TEXT, "Log book"))
        wait_for("the deletion in the log book",
                 lambda: f'Deleted File "{os.path.join(pictures, candidate)}"' in text_of(book))
        print(f"atspi-check: {candidate} deleted through the accessibility interface")
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()


if __name__ == "__main__":
    main()
