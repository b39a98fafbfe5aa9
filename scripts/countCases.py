#!/usr/bin/env python3
"""countCases.py CTEST_LOG RESULTS_DIR: prints "passed failed" for one ctest run, counting test
cases rather than processes: a GoogleTest suite run as one process counts its cases (from the XML
files GoogleTest writes into RESULTS_DIR), any other ctest case (script tests, fuzz targets,
checks) counts one."""
import glob
import re
import sys
import xml.etree.ElementTree as ET

log, results = sys.argv[1], sys.argv[2]
passed = failed = 0
gtestFailedProcesses = 0
# "  12/600 Test  #34: script/gui/testButtons.cs ........   Passed    0.52 sec"
line = re.compile(r"^\s*\d+/\d+ Test\s+#\d+: (\S+) .*?(Passed|\*\*\*Failed|Failed|\*\*\*Timeout|\*\*\*Exception|Not Run|\*\*\*Skipped)")
with open(log, errors="replace") as f:
    for text in f:
        m = line.match(text)
        if not m:
            continue
        name, verdict = m.groups()
        isGtest = "." in name.split("/", 1)[0]
        if verdict == "***Skipped":
            continue
        ok = verdict == "Passed"
        if isGtest:
            if not ok:
                gtestFailedProcesses += 1
            continue
        passed += ok
        failed += not ok

casesPassed = casesFailed = 0
for path in glob.glob(results + "/*.xml"):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError:
        continue
    for case in root.iter("testcase"):
        if case.get("status") == "notrun" or case.get("result") == "skipped" or case.find("skipped") is not None:
            continue
        if case.find("failure") is not None or case.find("error") is not None:
            casesFailed += 1
        else:
            casesPassed += 1
# A suite that died before writing its results still counts as failed.
print(passed + casesPassed, failed + max(casesFailed, gtestFailedProcesses))
