"""Every module in this folder that defines a Peer subclass with a name adds
that peer to the program; nothing else needs to change."""

import importlib
import inspect
import pkgutil

from core.peer import Peer


def peer_classes():
    found = {}
    for info in sorted(pkgutil.iter_modules(__path__), key=lambda i: i.name):
        module = importlib.import_module("%s.%s" % (__name__, info.name))
        for _, cls in inspect.getmembers(module, inspect.isclass):
            if issubclass(cls, Peer) and cls.name and cls.__module__ == module.__name__:
                if cls.name in found:
                    raise RuntimeError("two peers are named %s" % cls.name)
                found[cls.name] = cls
    return [found[n] for n in sorted(found)]
