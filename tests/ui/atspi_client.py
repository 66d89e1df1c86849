#!/usr/bin/python3
"""A screen reader's view of one running application, through AT-SPI (pyatspi).

    atspi_client.py tree PID            prints the application's tree as JSON
    atspi_client.py do PID ACTION NAME  runs the named action (Press, Toggle, ...) of the
                                        first showing object of that accessible name, inside
                                        the newest dialog when one is open

The tree holds, for every object that is showing (hidden ones are what a screen reader
skips): role, name, description, states, actions, text and value, and its children.
Exit code 2: no such application on the bus; 3: no such object or action.
"""

import json
import sys

import pyatspi


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def describe(node, depth=0):
    states = node.getState()
    entry = {
        "role": node.getRoleName(),
        "name": node.name or "",
        "description": node.description or "",
        "states": sorted(pyatspi.stateToString(s) for s in states.getStates()),
    }
    try:
        action = node.queryAction()
        entry["actions"] = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        entry["actions"] = []
    try:
        text = node.queryText()
        entry["text"] = text.getText(0, -1)
    except NotImplementedError:
        pass
    try:
        value = node.queryValue()
        entry["value"] = [value.minimumValue, value.currentValue, value.maximumValue]
    except NotImplementedError:
        pass
    children = []
    if depth < 60:
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is None:
                continue
            if not child.getState().contains(pyatspi.STATE_SHOWING):
                continue
            children.append(describe(child, depth + 1))
    entry["children"] = children
    return entry


def find(node, name, role=None):
    """The first showing object of that name (and role), depth first."""
    if node.getState().contains(pyatspi.STATE_SHOWING) and node.name == name and (
            role is None or node.getRoleName() == role):
        return node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        found = find(child, name, role)
        if found is not None:
            return found
    return None


def dialogs(node, found):
    if node.getRoleName() == "dialog" and node.getState().contains(pyatspi.STATE_SHOWING):
        found.append(node)
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            dialogs(child, found)
    return found


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    app = application(pid)
    if app is None:
        print("no application of process %d on the accessibility bus" % pid, file=sys.stderr)
        return 2
    if command == "tree":
        print(json.dumps(describe(app), ensure_ascii=False))
        return 0
    if command == "do":
        wanted, name = sys.argv[3], sys.argv[4]
        # With a dialog open, its controls are the ones a user reaches (the newest dialog).
        scope = (dialogs(app, []) or [app])[-1]
        node = None
        for index in range(scope.childCount):
            child = scope.getChildAtIndex(index)
            node = node or (find(child, name) if child is not None else None)
        if scope is app:
            node = find(app, name)
        if node is None:
            print("no showing object named %r" % name, file=sys.stderr)
            return 3
        action = node.queryAction()
        for index in range(action.nActions):
            if action.getName(index) == wanted:
                return 0 if action.doAction(index) else 3
        print("%r has no action %r" % (name, wanted), file=sys.stderr)
        return 3
    return 1


if __name__ == "__main__":
    sys.exit(main())
