"""Runs the tests of a module side by side, each in a thread of its own, but those of the classes its
ONE_AFTER_ANOTHER lists one after another in one thread; reports as unittest -v does: each test's line, with what the
test wrote, once the test has ended, then the failures and the summary.
    python3 side_by_side.py MODULE
"""

import importlib
import io
import sys
import threading
import unittest


class _Report(io.StringIO):
    """What a test reports, kept until it ends."""

    def writeln(self, line=""):
        self.write(line + "\n")


class _ThreadStreams(io.TextIOBase):
    """Stands for sys.stderr while tests run side by side: what a test's thread writes goes to that test's report."""

    def __init__(self, stream):
        self.stream = stream
        self.local = threading.local()

    def target(self):
        return getattr(self.local, "report", self.stream)

    def write(self, text):
        return self.target().write(text)

    def flush(self):
        self.target().flush()


class _LaneResult(unittest.TextTestResult):
    """The result of one lane of tests, which passes on each test's report whole once the test ends."""

    def __init__(self, stream, lock):
        super().__init__(_Report(), descriptions=True, verbosity=2)
        self.out = stream
        self.lock = lock

    def stopTest(self, test):
        super().stopTest(test)
        with self.lock:
            self.out.write(self.stream.getvalue())
            self.out.flush()
        self.stream.seek(0)
        self.stream.truncate()

    def add_to(self, result):
        result.testsRun += self.testsRun
        for outcome in ("errors", "failures", "skipped", "expectedFailures", "unexpectedSuccesses"):
            getattr(result, outcome).extend(getattr(self, outcome))


class _SideBySide(unittest.TestSuite):
    """A suite of lanes (suites) that run side by side; the result given must be a TextTestResult."""

    def run(self, result, debug=False):
        lock = threading.Lock()
        streams = _ThreadStreams(sys.stderr)
        lanes = [(lane, _LaneResult(result.stream, lock)) for lane in self]

        def run_lane(lane, lane_result):
            streams.local.report = lane_result.stream
            lane(lane_result)

        threads = [threading.Thread(target=run_lane, args=lane) for lane in lanes]
        saved, sys.stderr = sys.stderr, streams
        try:
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
        finally:
            sys.stderr = saved

        for _, lane_result in lanes:
            lane_result.add_to(result)
        return result


def run_module(module, one_after_another):
    """Runs the module's tests: those of the classes in one_after_another in that order in one lane, each other
    test in a lane of its own. Returns the exit status."""
    loader = unittest.defaultTestLoader
    serial = unittest.TestSuite(loader.loadTestsFromTestCase(case) for case in one_after_another)
    others = [unittest.TestSuite([test]) for tests in loader.loadTestsFromModule(module) for test in tests
              if type(test) not in one_after_another]
    result = unittest.TextTestRunner(verbosity=2).run(_SideBySide([serial, *others]))
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    tests = importlib.import_module(sys.argv[1])
    sys.exit(run_module(tests, getattr(tests, "ONE_AFTER_ANOTHER", [])))
