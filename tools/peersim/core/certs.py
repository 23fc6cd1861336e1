"""Certificate authorities and server certificates, made with the openssl tool.

Every run makes its own test CA; nothing here is ever written outside the
run's temporary directory. A peer that must present a chain from another CA
(the League client presents one signed by a root the test hands in) loads
that CA with CertAuthority.load and asks it for its server context.
"""

import os
import secrets
import ssl
import subprocess
import tempfile

_REQ_CONFIG = """\
[req]
distinguished_name = dn
prompt = no
[dn]
CN = {cn}
[v3_ca]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid:always
"""

_LEAF_EXTENSIONS = """\
[v3_leaf]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid, issuer
subjectAltName = {san}
"""

# Short lives: a certificate never outlives the run by much, and a leftover
# directory after a hard kill holds nothing usable for long.
VALID_DAYS = 2


class CertError(Exception):
    pass


def _openssl(*args):
    try:
        done = subprocess.run(["openssl", *args], capture_output=True, text=True)
    except FileNotFoundError:
        raise CertError("the openssl command is not installed") from None
    if done.returncode != 0:
        raise CertError("openssl %s failed: %s" % (args[0], done.stderr.strip()))


def _ec_key_args():
    return ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"]


def _write(path, text):
    with open(path, "w", encoding="ascii") as f:
        f.write(text)


class CertAuthority:
    """A CA certificate (PEM, may hold a chain up to a root) and its key."""

    def __init__(self, cert_path, key_path, workdir):
        self.cert_path = cert_path
        self.key_path = key_path
        self._workdir = workdir
        self._leaves = {}

    @classmethod
    def create(cls, parent_dir, common_name="QUILLMERE peersim test CA"):
        workdir = tempfile.mkdtemp(prefix="ca-", dir=parent_dir)
        config = os.path.join(workdir, "req.cnf")
        _write(config, _REQ_CONFIG.format(cn=common_name))
        cert = os.path.join(workdir, "ca.pem")
        key = os.path.join(workdir, "ca.key")
        _openssl("req", "-x509", *_ec_key_args(), "-keyout", key, "-out", cert,
                 "-days", str(VALID_DAYS), "-config", config, "-extensions", "v3_ca",
                 "-set_serial", _serial())
        return cls(cert, key, workdir)

    @classmethod
    def load(cls, cert_path, key_path, parent_dir):
        """A CA handed in from outside; its files are read, never changed."""
        for path in (cert_path, key_path):
            if not os.path.isfile(path):
                raise CertError("no such file: %s" % path)
        return cls(os.path.abspath(cert_path), os.path.abspath(key_path),
                   tempfile.mkdtemp(prefix="ca-", dir=parent_dir))

    def pem(self):
        with open(self.cert_path, encoding="ascii") as f:
            return f.read()

    def server_chain(self, ips=("127.0.0.1",), dns=("localhost",)):
        """(chain PEM path, key path) of a server certificate for these names:
        the leaf followed by the CA file's certificates. Made once per name set."""
        names = (tuple(ips), tuple(dns))
        if names in self._leaves:
            return self._leaves[names]
        index = len(self._leaves)
        base = os.path.join(self._workdir, "leaf%d" % index)
        config = base + ".req.cnf"
        _write(config, _REQ_CONFIG.format(cn=(dns[0] if dns else ips[0])))
        ext = base + ".ext.cnf"
        san = ", ".join(["IP:" + ip for ip in ips] + ["DNS:" + d for d in dns])
        _write(ext, _LEAF_EXTENSIONS.format(san=san))
        key, csr, cert = base + ".key", base + ".csr", base + ".pem"
        _openssl("req", "-new", *_ec_key_args(), "-keyout", key, "-out", csr, "-config", config)
        _openssl("x509", "-req", "-in", csr, "-CA", self.cert_path, "-CAkey", self.key_path,
                 "-set_serial", _serial(), "-days", str(VALID_DAYS),
                 "-extfile", ext, "-extensions", "v3_leaf", "-out", cert)
        chain = base + ".chain.pem"
        with open(cert, encoding="ascii") as leaf:
            _write(chain, leaf.read() + self.pem())
        self._leaves[names] = (chain, key)
        return chain, key

    def server_context(self, ips=("127.0.0.1",), dns=("localhost",)):
        chain, key = self.server_chain(ips, dns)
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.minimum_version = ssl.TLSVersion.TLSv1_2
        ctx.load_cert_chain(chain, key)
        ctx.set_alpn_protocols(["http/1.1"])
        return ctx


def _serial():
    # Random and positive: two runs' certificates never share an issuer name
    # and serial, which some clients treat as the same certificate.
    return "0x%016x" % (secrets.randbits(63) | 1)


class CountingAuthority:
    """A CA whose server contexts count the TLS connections begun on them
    (asyncio wraps each accepted socket with wrap_bio before its handshake),
    so tests and benchmarks can see connection reuse. The count goes to the
    peer's `handshakes` attribute."""

    def __init__(self, inner, peer):
        self._inner = inner
        self._peer = peer

    def __getattr__(self, name):
        return getattr(self._inner, name)

    def server_context(self, ips=("127.0.0.1",), dns=("localhost",)):
        ctx = self._inner.server_context(ips, dns)
        wrap_bio, peer = ctx.wrap_bio, self._peer

        def counting_wrap_bio(*args, **kwargs):
            peer.handshakes += 1
            return wrap_bio(*args, **kwargs)

        ctx.wrap_bio = counting_wrap_bio
        return ctx
