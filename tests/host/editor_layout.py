"""The editor's geometry as the tests expect it (tests/editor/layout.json, which the unit tests check against the
editor's children): areas are (x, y, width, height) in the editor, points "x,y" as mivo-host's actions take them."""

import json
import os

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "editor", "layout.json")) as _file:
    _LAYOUT = json.load(_file)

EDITOR = tuple(_LAYOUT["editor"])
EDITOR_SIZE = EDITOR[2:]
# Where no control is, so that no hover help shows.
AWAY = f"4,{EDITOR[3] - 4}"


def area(name):
    """One of the areas the editor lays its controls out in: header, presetRow, grid, padActions, rightPanel."""
    return tuple(_LAYOUT["areas"][name])


def control(name, browser_open=False):
    """A child's bounds, with the preset browser closed or open."""
    return tuple(_LAYOUT["browserOpen" if browser_open else "browserClosed"][name])


def point(bounds, dx=None, dy=None):
    """A point of an area, (x, y): dx and dy from its corner, its centre where left out."""
    x, y, width, height = bounds
    return x + (width // 2 if dx is None else dx), y + (height // 2 if dy is None else dy)


def at(bounds, dx=None, dy=None):
    """The same point as mivo-host's actions take it: "x,y"."""
    return "{},{}".format(*point(bounds, dx, dy))


def area_arg(bounds):
    """An area as mivo-host's actions take it: "x,y,width,height"."""
    return ",".join(map(str, bounds))
