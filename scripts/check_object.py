"""Checks the controller's object: its two records, what it leaves undefined, the code of its data loops, and that it
names no folder of the machine that built it."""

import argparse
import os
import re
import subprocess
import sys
from dataclasses import dataclass

RECORDS = [(".lm_configuration", 4164), (".algo_signature", 1052)]

# The OS calls, and what the C++ runtime supplies. Floating point and streams are left out on purpose.
MAY_BE_UNDEFINED = re.compile(
    r"nandgang::os::.*"
    r"|operator (new|delete).*|__cxa_\w+|__gxx_personality_v0|_Unwind_Resume|__dso_handle|__dynamic_cast"
    r"|vtable for __cxxabiv1::.*|std::terminate\(\)|std::__throw_\w+\(.*\)"
    r"|(typeinfo for )?std::(exception|bad_alloc)(::.*)?"
    r"|__(u?div|u?mod|ashl|ashr|lshr)di3|__(popcount|parity|bswap|ctz|clz)[sd]i2"
    r"|mem(chr|cmp|cpy|move|set)|str(chr|cmp|len|ncmp|ncpy|nlen|tou?ll?)|v?snprintf|abort"
)


@dataclass
class DataLoop:
    """What each round of a function's loops may do. A unit is what one bus access carries."""

    name: str
    unit_bytes: int = 0  # 0: only calls are looked for
    reads_per_unit: int = 0


# Where there are two names, the compiler may leave the loop in the template that the operation calls.
DATA_LOOPS = [
    DataLoop(r"DataWriteBuff8\(", unit_bytes=1),
    DataLoop(r"DataWriteBuff16\(", unit_bytes=2),
    DataLoop(r"DataCompareBuff8\([^()]*>\)|Compare<1u>", unit_bytes=1, reads_per_unit=1),
    DataLoop(r"DataCompareBuff16\([^()]*>\)|Compare<2u>", unit_bytes=2, reads_per_unit=1),
    DataLoop(r"DataCompareBuff8\(.*, int, |CompareCounting<1u>"),
    DataLoop(r"DataCompareBuff16\(.*, int, |CompareCounting<2u>"),
    DataLoop(r"CopyData2BRAM\(", unit_bytes=4),
]

ACCESS_BYTES = {"b": 1, "h": 2, "w": 4}


@dataclass
class Instruction:
    address: int
    mnemonic: str
    operands: str

    def is_call(self):
        return self.mnemonic in ("bl", "bctrl", "blrl")

    def successors(self):
        mnemonic = self.mnemonic.rstrip("+-")
        following = [] if mnemonic in ("b", "blr", "bctr") else [self.address + 4]
        target = re.search(r"([0-9a-f]+) <", self.operands)
        if target and not self.is_call():
            following.append(int(target[1], 16))
        return following

    def access_bytes(self, pattern):
        match = re.fullmatch(pattern, self.mnemonic)
        return ACCESS_BYTES[match[1]] if match else 0


def run(tool, *arguments):
    return subprocess.run([f"powerpc-linux-gnu-{tool}", *arguments], check=True, capture_output=True, text=True).stdout


def disassemble(path):
    """The instructions of each function, by its demangled name."""
    functions = {}
    for line in run("objdump", "-d", "-C", "--no-show-raw-insn", path).splitlines():
        if label := re.fullmatch(r"[0-9a-f]+ <(.*)>:", line):
            code = functions.setdefault(label[1], [])
        elif fields := re.fullmatch(r" *([0-9a-f]+):\t(\S+)\s*(.*)", line):
            code.append(Instruction(int(fields[1], 16), fields[2], fields[3]))
    return functions


def find_loops(code):
    """The sets of instructions that can all reach each other."""
    by_address = {instruction.address: instruction for instruction in code}

    def reachable(start):
        seen, pending = set(), [start]
        while pending:
            for address in by_address[pending.pop()].successors():
                if address in by_address and address not in seen:
                    seen.add(address)
                    pending.append(address)
        return seen

    reach = {address: reachable(address) for address in by_address}
    loops = {frozenset(other for other in reach[address] if address in reach[other]) for address in by_address}
    return [[by_address[address] for address in sorted(loop)] for loop in loops if loop]


def sizes(path):
    """The bytes that the object takes when loaded: read-only ones (code and constants), and writable ones (data)."""
    read_only = writable = 0
    for size, flags in re.findall(r"^ *\d+ \S+ +([0-9a-f]+) .*\n +(.*)$", run("objdump", "-h", path), re.MULTILINE):
        if "ALLOC" not in flags:
            continue
        if "READONLY" in flags:
            read_only += int(size, 16)
        else:
            writable += int(size, 16)
    return read_only, writable


def check_records(path):
    sections = re.findall(r"^ *\d+ (\S+) +([0-9a-f]+) ", run("objdump", "-h", path), re.MULTILINE)
    first = [(name, int(size, 16)) for name, size in sections[: len(RECORDS)]]
    if first != RECORDS:
        yield f"the object begins with {first}, not with {RECORDS}"
    relocations = run("objdump", "-r", path)
    if not re.search(r"^00000014 R_PPC_ADDR32 +lm_configuration$", relocations, re.MULTILINE):
        yield "the configuration record's own address is not relocated"


def check_undefined(path):
    for symbol in run("nm", "-C", "--undefined-only", "--just-symbols", path).splitlines():
        if not MAY_BE_UNDEFINED.fullmatch(symbol):
            yield f"{symbol} is undefined, and neither an OS call nor part of the C++ runtime"


def check_loop(rule, loop):
    if any(instruction.is_call() for instruction in loop):
        yield "makes a call"
    if not rule.unit_bytes:
        return

    # Each store is a unit. A loop that loads more than those units and their answers makes a needless access.
    units = sum(1 for instruction in loop if instruction.access_bytes(r"st([bhw])u?x?"))
    loaded = sum(instruction.access_bytes(r"l([bhw])[za]u?x?") for instruction in loop)
    if units == 0 or loaded != units * (rule.unit_bytes + 2 * rule.reads_per_unit):
        yield f"makes {units} stores and loads {loaded} bytes in a round"


def check_data_loops(path):
    functions = disassemble(path)
    for rule in DATA_LOOPS:
        names = [name for name in functions if re.search(f"NANDHardwareAPI::({rule.name})", name)]
        loops = [(name, loop) for name in names for loop in find_loops(functions[name])]
        if not loops:
            yield f"no loop found in a function that matches {rule.name}"
        for name, loop in loops:
            for problem in check_loop(rule, loop):
                yield f"the loop at {loop[0].address:#x} in {name} {problem}"


# The times of the build: the signature record's date, and the __DATE__ and __TIME__ that some messages give.
BUILD_TIMES = re.compile(rb"(?<=Builddate=)[^\n\0]*|(?<=\0)([A-Z][a-z]{2} [ 0-9]\d \d{4}|\d\d:\d\d:\d\d)(?=\0)")


def without_build_times(data):
    return BUILD_TIMES.sub(lambda time: b"-" * len(time[0]), data)


def check_place(path, folders, other):
    """The object names none of the folders, and is the same as one built from a copy of the sources elsewhere."""
    with open(path, "rb") as file:
        data = file.read()
    for folder in folders:
        if count := data.count(os.fsencode(folder)):
            yield f"names {folder}, where it was built, {count} times"
    if other:
        with open(other, "rb") as file:
            elsewhere = file.read()
        mine, theirs = without_build_times(data), without_build_times(elsewhere)
        if mine != theirs:
            first = next((i for i, (a, b) in enumerate(zip(mine, theirs)) if a != b), min(len(mine), len(theirs)))
            yield (
                f"is not the same as {other}, built from the same sources in another folder: {len(data):,} bytes"
                f" against {len(elsewhere):,}, the first difference at {first:#x}"
            )


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("object")
    parser.add_argument("--not-naming", action="append", default=[], metavar="FOLDER", help="a folder it must not name")
    parser.add_argument("--same-as", metavar="OBJECT", help="the object built from a copy of the sources elsewhere")
    arguments = parser.parse_args()
    path = arguments.object

    code_and_constants, data = sizes(path)
    print(f"The object takes {code_and_constants:,} bytes of code and constants and {data:,} bytes of data.")
    problems = [
        *check_records(path),
        *check_undefined(path),
        *check_data_loops(path),
        *check_place(path, arguments.not_naming, arguments.same_as),
    ]
    for problem in problems:
        print(f"{path}: {problem}", file=sys.stderr)
    if not problems:
        print("The records, the undefined symbols and the data loops are as they should be.")
        if arguments.not_naming:
            print(f"It names no folder of the build machine ({', '.join(arguments.not_naming)}).")
        if arguments.same_as:
            print("A build in another folder gives the same bytes, but for the times of the build.")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
