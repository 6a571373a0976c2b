#!/usr/bin/env python3
"""Checks that the code blocks of the documents are the snippets that the build compiles.

docs/snippets/NAME.cpp holds, in order, the C++ blocks of the document NAME (readme.cpp those of the README, with '-' in
a document's name written '_'). A snippet is the text between a line "// snippet" and a line "// end of snippet",
without its indentation; a region opened with "// snippet continues" adds its lines to the snippet before it.
"""
import pathlib
import re
import sys
import textwrap

root = pathlib.Path(__file__).resolve().parents[2]


def blocks(document):
    return [textwrap.dedent(block) for block in re.findall(r"^```cpp\n(.*?)^```$", document.read_text(), re.M | re.S)]


def snippets(source):
    found, region = [], None
    for line in source.read_text().splitlines(keepends=True):
        marker = line.strip()
        if marker in ("// snippet", "// snippet continues"):
            region = []
            if marker == "// snippet" or not found:
                found.append([])
        elif marker == "// end of snippet":
            found[-1].append(textwrap.dedent("".join(region)))
            region = None
        elif region is not None:
            region.append(line)
    return ["".join(parts) for parts in found]


def main():
    documents = [root / "README.md", *sorted((root / "docs").glob("*.md"))]
    failures = 0
    checked = 0
    for document in documents:
        name = "readme" if document.name == "README.md" else document.stem.replace("-", "_")
        source = root / "docs" / "snippets" / f"{name}.cpp"
        expected = blocks(document)
        actual = snippets(source) if source.exists() else []
        if len(expected) != len(actual):
            print(f"{document.relative_to(root)} has {len(expected)} C++ blocks, {source.relative_to(root)} "
                  f"{len(actual)} snippets")
            failures += 1
            continue
        for number, (block, snippet) in enumerate(zip(expected, actual), 1):
            checked += 1
            if block != snippet:
                print(f"{document.relative_to(root)}, C++ block {number}, is not the snippet of "
                      f"{source.relative_to(root)}:\n--- document\n{block}--- snippet\n{snippet}")
                failures += 1
    print(f"{checked - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
