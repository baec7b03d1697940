"""Reads one JSON text with Python's own strict parser, as a script that reads the probe's
report would, and prints every value in it, one line each in document order.

The argument is the text as hex of its bytes (so that no shell or argument rule touches them).
Each line is the value's path (keys and array indexes joined by "/", empty for the whole text),
a blank and then "object", "array N" (N elements), "string HEX" (hex of the UTF-8 of the decoded
string), "number N", "true", "false" or "null". A text that is not strict JSON (bytes that are
not UTF-8, a raw control character in a string, a key twice, a fraction, NaN, anything after
the value) prints the one line "invalid: WHY".
"""
import json
import sys


class Members(list):
    """An object's members as written: (key, value) pairs in their order."""


def unique_keys(pairs):
    keys = [key for key, _ in pairs]
    if len(keys) != len(set(keys)):
        raise ValueError("a key appears twice")
    return Members(pairs)


def refuse(text):
    raise ValueError("not a whole number: " + text)


def lines(path, value, out):
    if isinstance(value, Members):
        out.append(path + " object")
        for key, member in value:
            lines(path + "/" + key, member, out)
    elif isinstance(value, list):
        out.append(path + " array " + str(len(value)))
        for index, element in enumerate(value):
            lines(path + "/" + str(index), element, out)
    elif isinstance(value, str):
        out.append(path + " string " + value.encode("utf-8").hex())  # a lone surrogate cannot be encoded
    elif value is True or value is False or value is None:
        out.append(path + " " + json.dumps(value))
    else:
        out.append(path + " number " + str(value))


try:
    text = bytes.fromhex(sys.argv[1]).decode("utf-8")  # strict: a stray byte is an error
    value = json.loads(text, object_pairs_hook=unique_keys, parse_float=refuse, parse_constant=refuse)
    out = []
    lines("", value, out)
    print("\n".join(out))
except (ValueError, UnicodeError) as error:
    print("invalid: " + str(error).replace("\n", " "))
