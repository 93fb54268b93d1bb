"""Kestrome's Processing provider: TWD67, TWD97 and WGS84 conversions by kestrome-convert."""


def classFactory(iface):
    from .plugin import KestromePlugin

    return KestromePlugin(iface)
