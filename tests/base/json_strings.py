"""Decodes JSON texts with Python's own strict parser, as a script that reads our output would.

Each argument is one JSON text as hex of its bytes (so that no shell or argument rule touches
them). For each, one line: the hex of the UTF-8 of the string it holds, or "invalid: WHY".
"""
import json
import sys

for argument in sys.argv[1:]:
    try:
        text = bytes.fromhex(argument).decode("utf-8")  # strict: a stray byte is an error
        value = json.loads(text)  # strict: a raw control character inside a string is an error
        if not isinstance(value, str):
            raise ValueError("not a string")
        print(value.encode("utf-8").hex())  # a lone surrogate escape cannot be encoded
    except ValueError as error:
        print("invalid: " + str(error).replace("\n", " "))
