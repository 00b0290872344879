#!/usr/bin/env python3
"""Lists the bodies of the engine's hosts (src/app/XEngine*Host*) and of the game manager's HUD
link (src/hud/XInterfaceGameLink.*) that do nothing or answer a constant (a literal, or a
parameter handed straight back) without a one-line comment right above the declaration that
says why, and every comment there that says the code waits for something. Exits 1 when it
finds one. The root to read is the first argument, the repository by default."""
import glob
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
patterns = ["src/app/XEngine*Host*.h", "src/app/XEngine*Host*.cpp", "src/hud/XInterfaceGameLink.*"]
files = sorted(f for p in patterns for f in glob.glob(os.path.join(root, p)))

literal = r"(?:-?\d+(?:\.\d*)?f?|true|false|nullptr|'(?:\\.|[^'])'|\"[^\"]*\"|\{\s*\})"
body_re = re.compile(r"\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:final\s*)?\{([^{}]*)\}")
waiting_re = re.compile(r"//.*(\bwaits? for\b|\bstill to come\b|\b(not|no)\b.*\byet\b)", re.IGNORECASE)
keywords = {"if", "for", "while", "switch", "catch", "return"}


def strip_comments(text):
    return re.sub(r"//[^\n]*", "", text)


def trivial(body, parameters):
    body = strip_comments(body).strip()
    if body in ("", ";"):
        return True
    m = re.fullmatch(r"return\s+(.+?)\s*;", body, re.DOTALL)
    if not m:
        return False
    value = m.group(1).strip()
    if re.fullmatch(literal, value):
        return True
    names = re.findall(r"(\w+)\s*(?:=[^,]*)?(?:,|$)", parameters)
    return value in names


def parameter_list(declaration):
    # the text between the declaration's outermost parentheses
    depth, start = 0, None
    for i, c in enumerate(declaration):
        if c == "(":
            if depth == 0 and start is None:
                start = i + 1
            depth += 1
        elif c == ")":
            depth -= 1
    return declaration[start:] if start is not None else ""


faults = []
for path in files:
    text = open(path, encoding="utf-8", errors="replace").read()
    lines = text.split("\n")
    shown = os.path.relpath(path, root)
    for number, line in enumerate(lines, 1):
        if waiting_re.search(line):
            faults.append(f"{shown}:{number}: a comment says the code waits: {line.strip()}")
    for m in body_re.finditer(text):
        start = max(text.rfind(c, 0, m.start()) for c in ";{}") + 1
        declaration = text[start:m.start() + 1]
        code = strip_comments(declaration).strip()
        head = re.match(r"[\w:~<>*&\s]*?(\w+)\s*\(", code)
        if not head or head.group(1) in keywords or "~" in code or re.search(r"\)\s*:", code) or "[" in code:
            continue
        if not trivial(m.group(1), parameter_list(code)):
            continue
        # the declaration's first line (past blank and comment lines), and the line above it
        first = text.count("\n", 0, start)
        rest = text[start:text.find("\n", start)] if text.find("\n", start) >= 0 else text[start:]
        if not rest.strip():
            first += 1
        while first < len(lines) and (not lines[first].strip() or lines[first].strip().startswith("//")):
            first += 1
        above = lines[first - 1].strip() if first > 0 else ""
        if above.startswith("//") and not waiting_re.search(above):
            continue
        body = " ".join(strip_comments(m.group(1)).split())
        faults.append(f"{shown}:{first + 1}: {' '.join(code.split())} {{ {body} }} has no reason above it")

for fault in faults:
    print(fault)
if faults:
    print(f"{len(faults)} host bodies do nothing or answer a constant without their reason")
sys.exit(1 if faults else 0)
