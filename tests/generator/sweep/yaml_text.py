"""Writes dictionaries, lists and scalars as YAML."""

import json


class Raw(str):
    """YAML text that is written as it stands."""


def flow(value):
    if isinstance(value, Raw):
        return value
    if isinstance(value, dict):
        return "{" + ", ".join(f"{flow(key)}: {flow(item)}" for key, item in value.items()) + "}"
    if isinstance(value, list):
        return "[" + ", ".join(map(flow, value)) + "]"
    return json.dumps(value, ensure_ascii=False)


def block(settings, indent=""):
    return "".join(f"{indent}{flow(key)}:\n{block(value, indent + '  ')}" if isinstance(value, dict) and value
                   else f"{indent}{flow(key)}: {flow(value)}\n" for key, value in settings.items())


def encode(text):
    """A lone surrogate stands for a byte that is no UTF-8."""
    return text.encode(errors="surrogateescape")
