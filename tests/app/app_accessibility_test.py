#!/usr/bin/python3
"""The real window as a screen reader sees it, over the accessibility bus.

Started by app_accessibility_test.sh inside a private D-Bus session and an X
server. For one widget style it checks, for every kind of code, with the
colour picker open and with the style manager open:
  - every focusable control has a name;
  - every control that holds a value (slider, spin box, picker, progress)
    exposes it;
  - Tab visits the controls in reading order (column by column, each top to
    bottom and left to right);
and that a new scan verdict and the undo notice change their accessible
text, which is what a screen reader speaks.

Usage: app_accessibility_test.py VELMORA VELMORA_CLI STYLE [--dump FILE]
Exit codes: 0 passed, 1 failed, 77 the accessibility bus could not start.
"""

import os
import subprocess
import sys
import tempfile
import time

SKIP = 77

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import GLib
    import pyatspi
except Exception as error:  # pragma: no cover - depends on the machine
    print(f"skipped: pyatspi is missing ({error})")
    sys.exit(SKIP)

KINDS = ["Link", "Text", "Wi-Fi", "Contact", "Email", "Message", "Phone", "Location"]
VALUE_ROLES = {pyatspi.ROLE_SLIDER, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_PROGRESS_BAR}
TEXT_VALUE_ROLES = {pyatspi.ROLE_COMBO_BOX}
NOT_CONTROLS = {pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC, pyatspi.ROLE_SCROLL_BAR,
                pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM,
                pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_FILLER,
                pyatspi.ROLE_PANEL, pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG,
                pyatspi.ROLE_WINDOW, pyatspi.ROLE_SCROLL_PANE, pyatspi.ROLE_VIEWPORT,
                pyatspi.ROLE_GROUPING, pyatspi.ROLE_ALERT, pyatspi.ROLE_SEPARATOR,
                pyatspi.ROLE_SPLIT_PANE, pyatspi.ROLE_HEADER, pyatspi.ROLE_COLUMN_HEADER,
                pyatspi.ROLE_ROW_HEADER, pyatspi.ROLE_IMAGE, pyatspi.ROLE_STATUS_BAR,
                pyatspi.ROLE_APPLICATION, pyatspi.ROLE_UNKNOWN}

failures = []
events = []


def fail(message):
    failures.append(message)
    print("FAIL:", message, flush=True)


def pump(seconds=0.0):
    """Lets the bus deliver events for `seconds`."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def on_event(event):
    try:
        events.append((event.type, event.source, event.any_data))
    except Exception:
        pass


def states(node):
    try:
        return node.getState()
    except Exception:
        return None


def walk(node, depth=0):
    """Every showing object under `node`, depth first."""
    state = states(node)
    if state is None or depth > 60:
        return
    if depth > 0 and not state.contains(pyatspi.STATE_SHOWING):
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        if child is not None:
            yield from walk(child, depth + 1)


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def describe(node):
    try:
        return f"{node.getRoleName()} '{node.name}'"
    except Exception:
        return "<gone>"


def is_control(node):
    state = states(node)
    if state is None or not state.contains(pyatspi.STATE_FOCUSABLE):
        return False
    if node.getRole() in NOT_CONTROLS:
        return False
    # Inside a picker or a list, the entries belong to their control.
    parent = node.parent
    while parent is not None:
        try:
            if parent.getRole() in (pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON):
                return False
            if parent.getRole() == pyatspi.ROLE_APPLICATION:
                break
            parent = parent.parent
        except Exception:
            break
    return True


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return ""


def check_names_and_values(window, where):
    """Counts and reports the unnamed controls and those without value."""
    unnamed = 0
    valueless = 0
    for node in walk(window):
        if not is_control(node):
            continue
        if not (node.name or "").strip():
            unnamed += 1
            fail(f"{where}: focusable {node.getRoleName()} without a name "
                 f"(description '{node.description}')")
        role = node.getRole()
        if role in VALUE_ROLES:
            try:
                value = node.queryValue()
                low, high, current = value.minimumValue, value.maximumValue, value.currentValue
                if not (low < high and low <= current <= high):
                    raise ValueError(f"{current} outside {low}..{high}")
            except Exception as error:
                valueless += 1
                fail(f"{where}: {describe(node)} has no value ({error})")
        elif role in TEXT_VALUE_ROLES and not text_of(node).strip():
            valueless += 1
            fail(f"{where}: {describe(node)} shows no value")
    return unnamed, valueless


def find(root, predicate, timeout=10.0):
    end = time.monotonic() + timeout
    while True:
        for node in walk(root):
            try:
                if predicate(node):
                    return node
            except Exception:
                continue
        if time.monotonic() >= end:
            return None
        pump(0.2)


def named(name, role=None):
    return lambda node: node.name == name and (role is None or node.getRole() == role)


def key(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=False)
    pump(0.12)


def focused_control(controls):
    for node in controls:
        state = states(node)
        if state is not None and state.contains(pyatspi.STATE_FOCUSED):
            return node
        # A list reports the focus on its current row.
        try:
            if node.getRole() in (pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE):
                for index in range(min(node.childCount, 200)):
                    child = node.getChildAtIndex(index)
                    child_state = states(child)
                    if child_state is not None and child_state.contains(pyatspi.STATE_FOCUSED):
                        return node
        except Exception:
            pass
    return None


def reading_order(controls, columns):
    """Column by column; in a column, rows top to bottom, each left to right."""
    placed = []
    for node in controls:
        x, y, w, h = extents(node)
        centre = x + w / 2
        column = 0
        for index, (left, right) in enumerate(columns):
            if left <= centre < right:
                column = index
        # A tall control (a list, a text area) is read from its top.
        placed.append((column, y + min(h, 40) / 2, min(h, 40), x, node))
    placed.sort(key=lambda entry: (entry[0], entry[1], entry[3]))
    ordered = []
    row = []
    for entry in placed:
        # One row while the vertical centres are within half a control.
        if row and (entry[0] != row[0][0]
                    or abs(entry[1] - row[0][1]) >= max(entry[2], row[0][2]) / 2):
            ordered += [e[4] for e in sorted(row, key=lambda e: e[3])]
            row = []
        row.append(entry)
    ordered += [e[4] for e in sorted(row, key=lambda e: e[3])]
    return ordered


def tab_stops(controls):
    """The controls Tab stops at: of an exclusive group only the checked one."""
    stops = []
    for node in controls:
        state = states(node)
        if node.getRole() == pyatspi.ROLE_RADIO_BUTTON and not state.contains(pyatspi.STATE_CHECKED):
            continue
        if not state.contains(pyatspi.STATE_ENABLED) and not state.contains(pyatspi.STATE_SENSITIVE):
            continue
        stops.append(node)
    return stops


def check_tab_chain(root, where, columns, chains):
    controls = [node for node in walk(root) if is_control(node)]
    expected = reading_order(tab_stops(controls), columns)
    if not expected:
        fail(f"{where}: no controls to tab through")
        return
    try:
        expected[0].queryComponent().grabFocus()
    except Exception as error:
        fail(f"{where}: cannot focus {describe(expected[0])}: {error}")
        return
    pump(0.3)
    reached = [focused_control(controls)]
    for _ in range(len(expected) + 2):
        key("Tab")
        now = focused_control(controls)
        if now is not None and reached and now == reached[0]:
            break
        reached.append(now)
    names = [describe(node) if node is not None else "<nothing>" for node in reached]
    chains.append(f"{where}: " + " → ".join(names))
    wanted = [describe(node) for node in expected]
    if names != wanted:
        fail(f"{where}: Tab chain differs from the reading order\n  tab:     {names}\n  reading: {wanted}")


def pane_columns(window, pane_names):
    columns = []
    for name in pane_names:
        pane = find(window, named(name), timeout=3)
        if pane is None:
            fail(f"no pane named '{name}'")
            continue
        x, _, w, _ = extents(pane)
        columns.append((x, x + w))
    return columns


def main():
    app, cli, style = sys.argv[1], sys.argv[2], sys.argv[3]
    dump = sys.argv[sys.argv.index("--dump") + 1] if "--dump" in sys.argv else None
    home = tempfile.mkdtemp(prefix="velmora-a11y-")
    env = dict(os.environ)
    env.update({
        "XDG_DATA_HOME": f"{home}/data", "XDG_CONFIG_HOME": f"{home}/config",
        "XDG_CACHE_HOME": f"{home}/cache", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "QT_ACCESSIBILITY": "1", "QT_QPA_PLATFORM": "xcb", "LC_ALL": "C.UTF-8", "LANG": "C.UTF-8",
    })
    env.pop("VELMORA_SYNC_DIR", None)
    env.pop("VELMORA_UPDATE_FEED", None)
    subprocess.run([cli, "library", "add-samples"], env=env, check=True,
                   stdout=subprocess.DEVNULL)

    try:
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.childCount
    except Exception as error:
        print(f"skipped: the accessibility bus did not start ({error})")
        return SKIP
    for kind in ("object:property-change:accessible-name",
                 "object:property-change:accessible-description", "object:text-changed",
                 "object:state-changed:showing"):
        pyatspi.Registry.registerEventListener(on_event, kind)

    process = subprocess.Popen([app, "-style", style], env=env)
    try:
        return run(process, desktop, style, dump)
    finally:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()


def run(process, desktop, style, dump):
    application = None
    end = time.monotonic() + 90
    while application is None and time.monotonic() < end:
        pump(0.3)
        for index in range(desktop.childCount):
            child = desktop.getChildAtIndex(index)
            try:
                if child is not None and child.get_process_id() == process.pid:
                    application = child
            except Exception:
                continue
    if application is None:
        fail("the window never appeared on the accessibility bus")
        return 1
    window = find(application, lambda node: node.getRole() == pyatspi.ROLE_FRAME, timeout=20)
    if window is None:
        fail("no main window on the bus")
        return 1
    focus_window(process.pid)
    pump(1.0)
    columns = pane_columns(window, ["Library", "Code", "Preview and export"])
    chains = []
    totals = [0, 0]

    kind_picker = find(window, named("Type", pyatspi.ROLE_COMBO_BOX))
    if kind_picker is None:
        fail("no picker named 'Type'")
        return 1
    for index, kind in enumerate(KINDS):
        kind_picker.queryComponent().grabFocus()
        pump(0.2)
        key("Home")
        for _ in range(index):
            key("Down")
        pump(0.5)
        if text_of(kind_picker) != kind:
            fail(f"could not choose {kind}: the picker shows '{text_of(kind_picker)}'")
            continue
        where = f"{style}/{kind}"
        unnamed, valueless = check_names_and_values(window, where)
        totals[0] += unnamed
        totals[1] += valueless
        check_tab_chain(window, where, columns, chains)

    check_colour_picker(application, window, style, chains, totals)
    check_style_manager(application, window, style, chains, totals)
    check_undo_notice(window, style)
    check_verdict_announced(window, style)

    summary = (f"{style}: {totals[0]} unnamed focusable controls, {totals[1]} controls without "
               f"a value; {len(failures)} failures")
    print(summary)
    if dump:
        with open(dump, "a", encoding="utf-8") as out:
            out.write(summary + "\n" + "\n".join(chains) + "\n")
    return 1 if failures else 0


def focus_window(pid):
    """Gives the window the keyboard; there is no window manager to do it."""
    found = subprocess.run(["xdotool", "search", "--sync", "--pid", str(pid), "--onlyvisible"],
                           check=False, capture_output=True, text=True)
    for window_id in found.stdout.split():
        subprocess.run(["xdotool", "windowfocus", window_id], check=False,
                       stderr=subprocess.DEVNULL)


def check_verdict_announced(window, style):
    """A new verdict changes the accessible text of the status line."""
    picker = find(window, named("Type", pyatspi.ROLE_COMBO_BOX))
    picker.queryComponent().grabFocus()
    pump(0.2)
    key("Home")
    pump(0.5)
    # Tab from Type goes to the link field; the status line shows once there
    # is a code to check, and names the verdict itself, so it is found by
    # its role.
    key("Tab")
    subprocess.run(["xdotool", "type", "--delay", "30", "example.org/a11y"], check=False)
    status = find(window, lambda node: node.getRole() == pyatspi.ROLE_STATUS_BAR, timeout=10)
    if status is None:
        fail(f"{style}: no scan status line (a status bar) in the window")
        return
    pump(3)
    before = [(node.name, node.description, text_of(node)) for node in walk(status)]
    # A changed code is checked again: "Checking…", then its verdict.
    events.clear()
    subprocess.run(["xdotool", "type", "--delay", "30", "/more"], check=False)
    end = time.monotonic() + 20
    announced = False
    while time.monotonic() < end and not announced:
        pump(0.3)
        subtree = set(walk(status))
        for kind, source, data in events:
            if source in subtree and kind.startswith(("object:property-change:accessible-name",
                                                      "object:property-change:accessible-description",
                                                      "object:text-changed")):
                announced = True
    after = [(node.name, node.description, text_of(node)) for node in walk(status)]
    if not announced or before == after:
        fail(f"{style}: the scan verdict changed without an accessible text change "
             f"(before {before}, after {after})")


def check_colour_picker(application, window, style, chains, totals):
    field = find(window, named("Foreground"))
    if field is None:
        fail(f"{style}: no colour field named 'Foreground'")
        return
    field.queryAction().doAction(0)
    picker = find(application, lambda node: node.name == "Foreground color"
                  and node.getRole() != pyatspi.ROLE_PUSH_BUTTON, timeout=5)
    if picker is None:
        fail(f"{style}: the colour picker did not open")
        return
    pump(0.5)
    where = f"{style}/colour picker"
    unnamed, valueless = check_names_and_values(picker, where)
    totals[0] += unnamed
    totals[1] += valueless
    for name in ("Saturation and brightness", "Hue"):
        area = find(picker, named(name, pyatspi.ROLE_SLIDER), timeout=2)
        if area is None:
            fail(f"{where}: '{name}' is not a slider")
    x, _, w, _ = extents(picker)
    check_tab_chain(picker, where, [(x, x + w)], chains)
    key("Escape")
    pump(0.5)


def check_style_manager(application, window, style, chains, totals):
    button = find(window, lambda node: node.name == "Style" and node.getRole() != pyatspi.ROLE_FILLER
                  and node.getRole() != pyatspi.ROLE_LABEL)
    if button is None:
        fail(f"{style}: no presets button named 'Style'")
        return
    if not text_of(button):
        fail(f"{style}: the presets button does not say which style is applied")
    button.queryAction().doAction(0)
    pump(0.5)
    manage = find(application, named("Manage Styles…", pyatspi.ROLE_MENU_ITEM), timeout=5)
    if manage is None:
        fail(f"{style}: no 'Manage Styles…' entry")
        key("Escape")
        return
    manage.queryAction().doAction(0)
    sheet = find(application, lambda node: node.getRole() == pyatspi.ROLE_DIALOG
                 and node.name == "Saved Styles", timeout=5)
    if sheet is None:
        fail(f"{style}: the style manager did not open")
        return
    pump(0.5)
    where = f"{style}/style manager"
    unnamed, valueless = check_names_and_values(sheet, where)
    totals[0] += unnamed
    totals[1] += valueless
    rows = [node for node in walk(sheet) if node.getRole() == pyatspi.ROLE_LIST_ITEM]
    if not rows:
        fail(f"{where}: its rows are not in the tree")
    for row in rows:
        names = {node.name for node in walk(row)}
        if not row.name or f"Name of “{row.name}”" not in names or f"Delete “{row.name}”" not in names:
            fail(f"{where}: row '{row.name}' lacks its named field or delete button: {sorted(names)}")
    x, _, w, _ = extents(sheet)
    check_tab_chain(sheet, where, [(x, x + w)], chains)
    key("Escape")
    pump(0.5)


def check_undo_notice(window, style):
    codes = find(window, named("Saved codes"))
    if codes is None:
        fail(f"{style}: no list named 'Saved codes'")
        return
    search = find(window, named("Search codes", pyatspi.ROLE_TEXT))
    if search is None:
        fail(f"{style}: no search field named 'Search codes'")
        return
    search.queryComponent().grabFocus()
    pump(0.2)
    # Down from the search moves into the list, on its first row.
    key("Down")
    pump(0.5)
    events.clear()
    key("Delete")
    end = time.monotonic() + 5
    notice = None
    while time.monotonic() < end and notice is None:
        pump(0.2)
        notice = find(window, lambda node: node.getRole() == pyatspi.ROLE_ALERT, timeout=0)
    if notice is None:
        fail(f"{style}: the undo notice is not an alert on the bus")
        return
    if not notice.name.startswith("Deleted"):
        fail(f"{style}: the undo notice reads '{notice.name}'")
    if not any(source == notice for _, source, _ in events):
        fail(f"{style}: the undo notice appeared without an event")


if __name__ == "__main__":
    sys.exit(main())
