#!/usr/bin/env python3
"""The alarm page in a real browser: runs the demo in real time with its web listener,
opens the page at "/" in headless Chromium and checks, through the browser's DevTools
protocol over a pipe, that the DOM shows the alarm "Level" (which the demo leaves for
the page's operator) as "active, unacknowledged" in its category "Process" with an
Acknowledge button, that every row shows its state in words and carries the button
exactly when it waits for an acknowledgement (the demo's list holds rows that do not),
that once the button is pressed Level reads "active, acknowledged" without a button, and
that the page's history of "Line1History" shows Level's activation and then its
acknowledgement.

Usage: browser_check.py ZRSIM CONFIG
Chromium is taken from $CHROMIUM or found on PATH ("chromium", "chromium-browser");
without it the check says so and exits 77 (ctest's skip code), or fails where
ZR_BROWSER_REQUIRED=1 (the full test command, which installs Chromium). The browser runs with a
fresh profile, without background networking, and with --no-sandbox only as root.
"""
import json
import os
import re
import selectors
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
DEADLINE_S = 30.0  # for the whole check; every wait below is bounded by it


def find_chromium():
    named = os.environ.get("CHROMIUM")
    if named:
        return named if shutil.which(named) else None
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    """Headless Chromium driven over --remote-debugging-pipe (fd 3 in, fd 4 out; one
    JSON message per NUL-terminated record)."""

    def __init__(self, chromium, profile, deadline):
        self.deadline = deadline
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        args = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + profile, "--remote-debugging-pipe", "about:blank"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")

        def pipes():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.proc = subprocess.Popen(args, preexec_fn=pipes, pass_fds=(3, 4), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.session = None

    def call(self, method, params=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._read()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(method + ": " + json.dumps(reply["error"]))
                return reply.get("result", {})

    def _read(self):
        while b"\0" not in self.buffer:
            left = self.deadline - time.monotonic()
            sel = selectors.DefaultSelector()
            sel.register(self.from_browser, selectors.EVENT_READ)
            if left <= 0 or not sel.select(left):
                raise TimeoutError("the browser did not answer")
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                raise RuntimeError("the browser ended")
            self.buffer += chunk
        record, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(record)

    def open(self, url):
        target = self.call("Target.createTarget", {"url": url}, session=False)["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        return result.get("result", {}).get("value")

    def wait_for(self, expression, what):
        while time.monotonic() < self.deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.1)
        raise TimeoutError("the page never showed " + what)

    def close(self):
        try:
            self.call("Browser.close", session=False)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


# Whether a row of the history table reads `name` with the change `change`.
HISTORY_ROW = """((name, change) => {
  for (const tr of document.querySelectorAll('#hrows tr')) {
    const cells = tr.querySelectorAll('td');
    if (cells.length > 4 && cells[1].textContent === name && cells[4].textContent === change) return true;
  }
  return false;
})"""


def history_row(name, change):
    return HISTORY_ROW + "(%s, %s)" % (json.dumps(name), json.dumps(change))


# The row of "Level" once the list is loaded: its state cell (the fourth), its category
# cell (the sixth) and whether it has a button, or null.
LEVEL_ROW = """(() => {
  if (document.getElementById('list').dataset.loaded !== '1') return null;
  for (const tr of document.querySelectorAll('#rows tr')) {
    const cells = tr.querySelectorAll('td');
    if (cells.length > 5 && cells[0].textContent === 'Level')
      return {state: cells[3].textContent, category: cells[5].textContent, button: !!tr.querySelector('button')};
  }
  return null;
})()"""
# Every row of the list: its state text and whether it has a button.
ALL_ROWS = """Array.from(document.querySelectorAll('#rows tr')).map(tr => ({
  name: tr.querySelector('td').textContent, state: tr.querySelectorAll('td')[3].textContent,
  button: !!tr.querySelector('button')}))"""
STATE_WORDS = {"active, unacknowledged", "active, acknowledged", "inactive, unacknowledged",
               "inactive, acknowledged"}


def rows_sound(rows):
    """The reason why the rows break the page's rules, or None."""
    for row in rows:
        if row["state"] not in STATE_WORDS:
            return "row %s shows the state %r, not in words" % (row["name"], row["state"])
        if row["button"] != row["state"].endswith(", unacknowledged"):
            return "row %s (%s) %s an Acknowledge button" % (
                row["name"], row["state"], "has" if row["button"] else "lacks")
    if all(row["button"] for row in rows):
        return "every row has a button: the demo's list holds rows that wait for no acknowledgement"
    return None
PRESS = """(() => {
  for (const tr of document.querySelectorAll('#rows tr')) {
    const b = tr.querySelector('button');
    if (tr.querySelector('td').textContent === 'Level' && b) { b.click(); return true; }
  }
  return false;
})()"""


def main():
    if len(sys.argv) != 3:
        print("usage: browser_check.py ZRSIM CONFIG", file=sys.stderr)
        return 2
    zrsim, config = sys.argv[1], sys.argv[2]
    chromium = find_chromium()
    if chromium is None:
        if os.environ.get("ZR_BROWSER_REQUIRED") == "1":
            print("browser check failed: chromium not found, and the test command requires the check")
            return 1
        print("browser check skipped: chromium not found (scripts/install-deps.sh --browser installs it)")
        return SKIP
    deadline = time.monotonic() + DEADLINE_S
    with tempfile.TemporaryDirectory(prefix="zr-browser-") as tmp:
        runner = subprocess.Popen([zrsim, "-r", "-c", "0", "-w", "0", "-d", os.path.join(tmp, "data"), config],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        browser = None
        try:
            url = None
            sel = selectors.DefaultSelector()
            sel.register(runner.stdout, selectors.EVENT_READ)
            while url is None and time.monotonic() < deadline:
                if not sel.select(deadline - time.monotonic()):
                    break
                line = runner.stdout.readline()
                if not line:
                    break
                m = re.search(r"web page at (http://127\.0\.0\.1:\d+/)", line)
                if m:
                    url = m.group(1)
            if url is None:
                print("the runner printed no web page address")
                return 1
            # The rest of the runner's output is read (and dropped) so that it never
            # waits on a full pipe.
            threading.Thread(target=lambda: [None for _ in runner.stdout], daemon=True).start()
            browser = Browser(chromium, os.path.join(tmp, "profile"), deadline)
            browser.open(url + "?history=Line1History")
            first = browser.wait_for(LEVEL_ROW, "the alarm Level")
            if first != {"state": "active, unacknowledged", "category": "Process", "button": True}:
                print("Level shows %r, expected active, unacknowledged in Process with a button" % first)
                return 1
            why = rows_sound(browser.evaluate(ALL_ROWS))
            if why:
                print(why)
                return 1
            if not browser.evaluate(PRESS):
                print("no Acknowledge button in the row of Level")
                return 1
            browser.wait_for(LEVEL_ROW + "?.state === 'active, acknowledged'", "Level acknowledged")
            after = browser.evaluate(LEVEL_ROW)
            if after["button"]:
                print("the acknowledged Level still has an Acknowledge button")
                return 1
            why = rows_sound(browser.evaluate(ALL_ROWS))
            if why:
                print(why)
                return 1
            browser.wait_for(history_row("Level", "Inactive -> Active"), "Level's activation in the history")
            browser.wait_for(history_row("Level", "Unacknowledged -> Acknowledged"),
                             "the acknowledgement of Level in the history")
            print("browser check passed: %s shows Level active and unacknowledged in Process with a button, "
                  "after Acknowledge acknowledged without one, every row's state in words with a button only "
                  "where it waits, and the history of Line1History with both of its changes" % url)
            return 0
        finally:
            if browser is not None:
                browser.close()
            runner.send_signal(signal.SIGINT)
            try:
                runner.wait(timeout=10)
            except subprocess.TimeoutExpired:
                runner.kill()
                runner.wait()


if __name__ == "__main__":
    sys.exit(main())
