#!/usr/bin/env python3
"""Drives headless Chromium through its debugging pipe.

Usage: browse.py STEP...
  open=FILE        loads a page from file://
  width=PIXELS     resizes the window
  eval=SCRIPT      prints the script's value on one line
  mouse=SCRIPT     moves the mouse to the window position [x, y] that the script gives
  screenshot=FILE  saves the whole page as a PNG

Console errors, failed requests and requests to the network go to the standard error stream and make the exit code 1.
"""

import base64
import json
import os
import pathlib
import subprocess
import sys
import tempfile


class Browser:
    def __init__(self, profile):
        arguments = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage", "--hide-scrollbars",
                     "--remote-debugging-pipe", f"--user-data-dir={profile}"]
        if os.geteuid() == 0:
            arguments.append("--no-sandbox")
        # Chromium reads commands from descriptor 3 and answers on 4.
        self.process = subprocess.Popen(["sh", "-c", 'exec "$@" 3<&0 4>&1 </dev/null >/dev/null', "sh", *arguments],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.unread = b""
        self.session = {}
        self.loaded = False
        self.problems = []

        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.call(f"{domain}.enable")
        self.width(1280)

    def receive(self):
        while b"\0" not in self.unread:
            chunk = self.process.stdout.read1()
            if not chunk:
                raise RuntimeError("Chromium ended")
            self.unread += chunk
        text, self.unread = self.unread.split(b"\0", 1)
        message = json.loads(text)
        self.notice(message.get("method"), message.get("params"))
        return message

    def notice(self, event, details):
        if event == "Page.loadEventFired":
            self.loaded = True
        elif (event in ("Runtime.exceptionThrown", "Network.loadingFailed")
              or event == "Runtime.consoleAPICalled" and details["type"] == "error"
              or event == "Log.entryAdded" and details["entry"]["level"] == "error"
              or event == "Network.requestWillBeSent" and not details["request"]["url"].startswith(("file:", "data:"))):
            self.problems.append(f"{event}: {details}")

    def call(self, method, **params):
        self.process.stdin.write(json.dumps({"id": 1, "method": method, "params": params, **self.session}).encode() + b"\0")
        self.process.stdin.flush()
        while "id" not in (answer := self.receive()):
            pass
        if "error" in answer or "exceptionDetails" in answer["result"]:
            raise RuntimeError(f"{method}: {answer}")
        return answer["result"]

    def value(self, script):
        return self.call("Runtime.evaluate", expression=script, returnByValue=True, awaitPromise=True)["result"].get("value")

    def open(self, file):
        self.loaded = False
        self.call("Page.navigate", url=pathlib.Path(file).resolve().as_uri())
        while not self.loaded:
            self.receive()
        self.value("document.fonts.ready.then(() => new Promise((done) => window.jQuery ? jQuery(() => done()) : done()))")

    def width(self, pixels):
        self.call("Emulation.setDeviceMetricsOverride", width=int(pixels), height=900, deviceScaleFactor=1, mobile=False)

    def eval(self, script):
        print(self.value(f"String(eval({json.dumps(script)}))").replace("\n", " "))

    def mouse(self, script):
        x, y = self.value(script)
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)

    def screenshot(self, file):
        picture = self.call("Page.captureScreenshot", captureBeyondViewport=True)["data"]
        pathlib.Path(file).write_bytes(base64.b64decode(picture))

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def main():
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as profile:
        browser = Browser(profile)
        try:
            for step in sys.argv[1:]:
                action, argument = step.split("=", 1)
                getattr(browser, action)(argument)
        finally:
            browser.close()
    sys.exit("\n".join(browser.problems) or None)


if __name__ == "__main__":
    main()
