#!/usr/bin/env python3
"""Checks recipe files of the recipe engine with tools of other makers: openssl decrypts
the encrypted file to the plain one plus its zero padding, Python's hmac gives the stored
signature, and Python's csv reader reads four fields per row with the texts intact.

Usage: interop.py <ktrecipe_test binary>"""
import csv
import hashlib
import hmac
import os
import re
import subprocess
import sys
import tempfile

IV = "c4e1f07a9b3d5286e0a7f41c9d2b6358"


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory() as out:
        env = dict(os.environ, RECIPE_INTEROP_DIR=out)
        subprocess.run([binary, "--gtest_filter=Interop.*"], env=env, check=True, stdout=subprocess.DEVNULL)
        plain = open(os.path.join(out, "plain.csv"), "rb").read()
        enc = open(os.path.join(out, "enc.csv"), "rb").read()
        assert len(enc) % 16 == 0 and len(enc) >= len(plain), (len(enc), len(plain))

        key = hashlib.sha256(b"s3cret").hexdigest()
        decrypted = subprocess.run(
            ["openssl", "enc", "-d", "-aes-256-cbc", "-nopad", "-K", key, "-iv", IV,
             "-in", os.path.join(out, "enc.csv")], check=True, capture_output=True).stdout
        assert decrypted == plain + b"\0" * (len(enc) - len(plain)), "openssl gives another text"

        signature = open(os.path.join(out, "enc.csv.ksrecipesgn"), encoding="utf-8").read()
        value = re.search(r'<KsRecipeSignature Type="HMAC-SHA256" Value="([0-9a-f]{64})"', signature).group(1)
        assert 'Derivation="2"' in signature, signature
        mac_key = hashlib.sha256(b"kest recipe signature key\0" + b"sign").digest()
        mac = hmac.new(mac_key, enc, hashlib.sha256).hexdigest()
        assert value == mac, (value, mac)

        with open(os.path.join(out, "plain.csv"), newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f, delimiter=";"))
        assert rows[0] == ["Parameter", "Field", "DataType", "Value"], rows[0]
        assert all(len(r) == 4 for r in rows), [r for r in rows if len(r) != 4]
        values = {r[1]: r[3] for r in rows}
        assert values["Texts.a"] == "a;b", values["Texts.a"]
        assert values["Texts.b"] == 'a"b', values["Texts.b"]
        assert values["Texts.c"] == "x\r\ny", repr(values["Texts.c"])
        assert values["Recipe.par.speed"] == "1,5", values["Recipe.par.speed"]
    print("recipe files read by openssl and Python as written")


if __name__ == "__main__":
    main()
