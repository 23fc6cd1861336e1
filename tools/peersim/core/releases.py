"""The demo's releases on the simulated update host: a minisign key made for
the run (the program trusts it through its settings), and one published
release: the running version, so that "Check" answers "You're on the latest
version.", or a newer one whose package is the program's own bytes signed
with that key, so that "Install & restart" replaces a copy of the program in
the run's folder and starts it again, and nothing outside that folder."""

import base64
import json
import os
import shutil
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
APP_CONFIG = os.path.join(HERE, "..", "..", "..", "config", "app.json")


def running_version():
    with open(APP_CONFIG, encoding="utf-8") as f:
        return json.load(f)["version"]


def publish(call, run_dir, program, offered=None):
    """Makes the key, publishes the release and answers (settings members,
    the program file to start). `call(body)` is a control call of the update
    host; `offered` a newer version to offer, None for the running one."""
    keys = os.path.join(run_dir, "update-key")
    os.makedirs(keys, mode=0o700)
    pub, sec = os.path.join(keys, "key.pub"), os.path.join(keys, "key.sec")
    _run(["minisign", "-G", "-W", "-f", "-p", pub, "-s", sec])
    if offered:
        # The offered package replaces the program it is installed over: a
        # copy in the run's folder, never the build's own file.
        copy = os.path.join(run_dir, "app", "quillmere")
        os.makedirs(os.path.dirname(copy))
        shutil.copy2(program, copy)
        program = copy
    package = os.path.join(keys, "package")
    if offered:
        shutil.copyfile(program, package)
    else:
        # Never fetched: the host only has to name the running version.
        with open(package, "wb") as f:
            f.write(b"the running release\n")
    _run(["minisign", "-S", "-s", sec, "-m", package, "-x", package + ".minisig", "-t", "the demo's release"])
    with open(package + ".minisig", "rb") as f:
        signature = base64.b64encode(f.read()).decode("ascii")
    version = offered or running_version()
    notes = ("The demo's offered release: installing it restarts this demo's own copy of the program."
             if offered else "The release you are running.")
    call({"action": "publish", "version": version, "notes": notes, "package_file": package, "signature": signature,
          "pub_date": "2025-08-06T04:00:00Z"})
    with open(pub, "rb") as f:
        pubkey = base64.b64encode(f.read()).decode("ascii")
    return {"updater_pubkey": pubkey}, program


def _run(argv):
    done = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if done.returncode != 0:
        raise OSError("%s failed: %s" % (argv[0], done.stderr.decode("utf-8", "replace").strip()))


def restarted(program):
    """The processes running `program` now: after "Install & restart" the
    successor that the window started from the replaced copy."""
    target = os.path.realpath(program)
    found = []
    for pid in os.listdir("/proc"):
        try:
            if pid.isdigit() and os.readlink("/proc/%s/exe" % pid) == target:
                found.append(int(pid))
        except OSError:
            pass
    return found
