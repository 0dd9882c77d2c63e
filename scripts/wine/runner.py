#!/usr/bin/env python3
"""Runs the Linux suite's tests against the Windows build, under Wine.

The Linux build's test list (ctest --show-only=json-v1) is the authority: every test
there either runs here, with each program swapped for its Windows build, or is listed
with the reason it cannot run. GoogleTest cases run one process each, as ctest runs
them, so a crash or a hang ends with the case's name. The reference server stays the
native Linux program: a shell test gets the Linux fv-appserver and a Wine wrapper for
every other program it is handed.

Ends with the closing line "N passed, M failed, K skipped" (skipped: listed above it
with the reason) and exits non-zero when a test failed or none ran.
"""
import argparse
import concurrent.futures
import fnmatch
import json
import os
import re
import signal
import subprocess
import sys
import time
from dataclasses import dataclass, field
from pathlib import Path

NATIVE_PROGRAMS = {"fv-appserver"}  # the company's server stand-in is a Linux program


@dataclass
class Test:
    name: str
    command: list
    environment: dict = field(default_factory=dict)
    workdir: str | None = None
    labels: list = field(default_factory=list)
    skip_pattern: str | None = None
    runs_alone: bool = False  # shares the prefix's HKCU settings, or the display's keyboard focus
    qtest_output: bool = False  # a Qt Test program: its report is asked for in a file
    left_out: dict = field(default_factory=dict)  # Qt Test functions that cannot run here: why
    cannot_run: str | None = None


@dataclass
class Outcome:
    test: Test
    verdict: str  # passed, failed, skipped
    detail: str = ""
    seconds: float = 0.0


def read_reasons(path):
    """Lines "PATTERN | reason": tests (shell globs over ctest names) that cannot run under Wine."""
    reasons = []
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            pattern, _, reason = line.partition("|")
            reasons.append((pattern.strip(), reason.strip()))
    return reasons


def linux_tests(linux_build):
    listing = subprocess.run(["ctest", "--test-dir", str(linux_build), "--show-only=json-v1"], check=True,
                             capture_output=True, text=True).stdout
    return json.loads(listing)["tests"]


class Planner:
    def __init__(self, linux_build, windows_build, wrappers, run_exe, reasons):
        self.linux_bin = (Path(linux_build) / "bin").resolve()
        self.windows_build = Path(windows_build).resolve()
        self.wrappers = Path(wrappers)
        self.run_exe = run_exe
        self.reasons = reasons

    def windows_program(self, name):
        for folder in ("bin", "."):
            candidate = self.windows_build / folder / f"{name}.exe"
            if candidate.is_file():
                return candidate
        return None

    def wrapper(self, name, exe):
        """A program a shell script calls by path: a script that runs the .exe under Wine."""
        self.wrappers.mkdir(parents=True, exist_ok=True)
        path = self.wrappers / name
        if not path.exists():
            path.write_text(f'#!/bin/sh\nexec "{self.run_exe}" "{exe}" "$@"\n', encoding="utf-8")
            path.chmod(0o755)
        return str(path)

    def plan(self, entry):
        props = {p["name"]: p["value"] for p in entry.get("properties", [])}
        test = Test(name=entry["name"], command=list(entry.get("command", [])), labels=props.get("LABELS", []))
        test.workdir = props.get("WORKING_DIRECTORY")
        skips = props.get("SKIP_REGULAR_EXPRESSION")
        test.skip_pattern = skips[0] if skips else None
        for assignment in props.get("ENVIRONMENT", []):
            key, _, value = assignment.partition("=")
            test.environment[key] = value
        test.environment.pop("QT_QPA_PLATFORM", None)  # Wine drops it; the prefix sets "windows"
        # Widgets typed at with real key events need the focus of the one X display.
        test.runs_alone = "ui" in test.labels
        for pattern, reason in self.reasons:
            name, _, function = pattern.partition("::")
            if function and fnmatch.fnmatchcase(test.name, name):
                test.left_out[function] = reason
            elif not function and fnmatch.fnmatchcase(test.name, pattern):
                test.cannot_run = reason
                return test
        if not test.command:
            test.cannot_run = "no command in the Linux test list"
            return test
        program = Path(test.command[0])
        if program.suffix == ".sh":
            self.plan_script(test)
        else:
            exe = self.windows_program(program.name)
            if exe is None:
                test.cannot_run = f"{program.name}.exe is not built for Windows"
            else:
                test.command = [self.run_exe, str(exe), *test.command[1:]]
                if not any(argument.startswith("--gtest_") for argument in test.command):
                    test.qtest_output = True
        return test

    def plan_script(self, test):
        arguments, windows_programs = [], 0
        for argument in test.command[1:]:
            path = Path(argument)
            if path.parent.resolve() != self.linux_bin or path.name in NATIVE_PROGRAMS:
                arguments.append(argument)
                continue
            exe = self.windows_program(path.name)
            if exe is None:
                test.cannot_run = f"{path.name}.exe is not built for Windows"
                return
            arguments.append(self.wrapper(path.name, exe))
            windows_programs += 1
        if windows_programs == 0:
            test.cannot_run = "exercises only the Linux reference server (it runs in the Linux suite)"
            return
        test.command = [test.command[0], *arguments]
        # fvctl keeps its settings in HKEY_CURRENT_USER: one prefix, so one such test at a time.
        test.runs_alone = True


class Runner:
    def __init__(self, logs, timeout, before_alone):
        self.logs = Path(logs)
        self.logs.mkdir(parents=True, exist_ok=True)
        self.timeout = timeout
        self.before_alone = before_alone

    def run(self, test):
        outcome = self.run_once(test)
        if outcome.verdict == "failed":
            # Window activation under Wine on Xvfb is not always granted at once, and on a
            # loaded machine Wine now and then ends a program with 1 before it printed
            # anything: a test that failed runs once more, and the output says so.
            again = self.run_once(test)
            if again.verdict == "passed":
                again.detail = f"passed when run again; the first run: {outcome.detail}"
            return again
        return outcome

    def run_once(self, test):
        if self.before_alone and test.runs_alone:
            subprocess.run(self.before_alone, shell=True, check=False, capture_output=True)
        log = self.logs / (re.sub(r"[^A-Za-z0-9_.-]", "_", test.name) + ".log")
        environment = dict(os.environ, **test.environment)
        command = list(test.command)
        report = log.with_suffix(".qtest.txt")
        if test.qtest_output:
            # Under Wine a Qt Test program prints nothing to a redirected standard output;
            # it writes its report to a file when asked.
            report.unlink(missing_ok=True)
            command += ["-o", "Z:" + str(report.resolve()).replace("/", "\\") + ",txt"]
        if test.left_out:
            command += [name for name in qtest_functions(command[:2], environment) if name not in test.left_out]
        started = time.monotonic()
        with open(log, "wb") as output:
            process = subprocess.Popen(command, cwd=test.workdir or None, env=environment, stdout=output,
                                       stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, start_new_session=True)
            try:
                status = process.wait(timeout=self.timeout)
                timed_out = False
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                status = process.wait()
                timed_out = True
        seconds = time.monotonic() - started
        if report.exists():
            with open(log, "ab") as output:
                output.write(report.read_bytes().replace(b"\r\n", b"\n"))
        text = log.read_text(encoding="utf-8", errors="replace")
        if timed_out:
            return Outcome(test, "failed", f"timed out after {self.timeout} s ({log})", seconds)
        if status != 0:
            return Outcome(test, "failed", f"exit code {status}{crash_hint(text)} ({log})", seconds)
        if test.skip_pattern and re.search(test.skip_pattern, text):
            return Outcome(test, "skipped", "skipped by the test itself", seconds)
        return Outcome(test, "passed", "", seconds)


def qtest_functions(program, environment):
    listing = subprocess.run([*program, "-functions"], capture_output=True, text=True, env=environment, check=True)
    return [line.strip().removesuffix("()") for line in listing.stdout.splitlines() if line.strip()]


def crash_hint(text):
    """What a failing run says of itself: the Qt Test functions that failed, or a crash."""
    failed = re.findall(r"^FAIL!  : \S+::(\w+)", text, re.M)
    if failed:
        return ", failed: " + " ".join(dict.fromkeys(failed))
    return gtest_crash_hint(text)


def gtest_crash_hint(text):
    """A GoogleTest case that started and printed no verdict ended abnormally: a crash."""
    started = re.findall(r"^\[ RUN      \] (\S+)", text, re.M)
    finished = set(re.findall(r"^\[ +(?:OK|FAILED|SKIPPED) +\] (\S+)", text, re.M))
    unfinished = [name for name in started if name not in finished]
    return f", crashed in {unfinished[-1]}" if unfinished else ""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--linux-build", required=True)
    parser.add_argument("--windows-build", required=True)
    parser.add_argument("--out", required=True, help="folder for the logs and the wrappers")
    parser.add_argument("--reasons", required=True, help="the tests that cannot run under Wine, with why")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--timeout", type=int, default=120, help="seconds per test")
    parser.add_argument("--before-alone", help="shell command run before each test that runs alone")
    parser.add_argument("--regex", help="only the tests whose name matches")
    options = parser.parse_args()

    here = Path(__file__).resolve().parent
    planner = Planner(options.linux_build, options.windows_build, Path(options.out) / "bin", str(here / "run-exe"),
                      read_reasons(options.reasons))
    tests = [planner.plan(entry) for entry in linux_tests(options.linux_build)]
    if options.regex:
        tests = [test for test in tests if re.search(options.regex, test.name)]
    runner = Runner(Path(options.out) / "logs", options.timeout, options.before_alone)

    outcomes = [Outcome(test, "skipped", test.cannot_run) for test in tests if test.cannot_run]
    runnable = [test for test in tests if not test.cannot_run]
    together = [test for test in runnable if not test.runs_alone]
    alone = [test for test in runnable if test.runs_alone]
    print(f"{len(runnable)} of {len(tests)} tests run under Wine ({options.jobs} at a time, "
          f"{len(alone)} alone), {options.timeout} s each at most", flush=True)

    retried = []

    def report(outcome):
        outcomes.append(outcome)
        mark = {"passed": "ok  ", "failed": "FAIL", "skipped": "skip"}[outcome.verdict]
        if outcome.verdict == "passed" and outcome.detail:
            retried.append(outcome)
        extra = f": {outcome.detail}" if outcome.detail else ""
        print(f"{mark} {outcome.test.name} ({outcome.seconds:.1f} s){extra}", flush=True)

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for future in concurrent.futures.as_completed([pool.submit(runner.run, test) for test in together]):
            report(future.result())
    for test in alone:
        report(runner.run(test))

    cannot = [o for o in outcomes if o.test.cannot_run]
    if cannot:
        print(f"\nCould not run under Wine ({len(cannot)}):")
        for outcome in cannot:
            print(f"  {outcome.test.name}: {outcome.detail}")
    left_out = [(test.name, function, reason) for test in runnable for function, reason in test.left_out.items()]
    if left_out:
        print(f"\nTest functions left out under Wine ({len(left_out)}; the rest of their test ran):")
        for name, function, reason in left_out:
            print(f"  {name}::{function}: {reason}")
    if retried:
        print(f"\nPassed only when run again ({len(retried)}):")
        for outcome in retried:
            print(f"  {outcome.test.name}: {outcome.detail}")
    failed = [o for o in outcomes if o.verdict == "failed"]
    if failed:
        print(f"\nFailed under Wine ({len(failed)}):")
        for outcome in failed:
            print(f"  {outcome.test.name}: {outcome.detail}")
    passed = sum(o.verdict == "passed" for o in outcomes)
    skipped = sum(o.verdict == "skipped" for o in outcomes)
    print(f"\n{passed} passed, {len(failed)} failed, {skipped} skipped")
    sys.exit(1 if failed or passed == 0 else 0)


if __name__ == "__main__":
    main()
